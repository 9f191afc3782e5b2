// The script host: a host-to-script call through Util.CallMethod against a bare
// lua_pcall of the same function, and the script start (from InitStart until
// "game.Main" has returned) for 25 bundles holding 2,000 small scripts against
// a plain LuaJIT state loading the same sources from disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "script/ScriptBundles.h"
#include "script/UtilBridge.h"
#include "startup/Bindings.h"

namespace {
namespace fs = std::filesystem;

// A Windows-player package with 2,000 scripts spread over the 25 bundles.
struct Corpus {
  // The process id in the name keeps two runs at once apart, and the constructor still clears
  // leftovers from an earlier process with the same id. The members below are initialised in
  // declaration order, so root must stay ahead of sources.
  fs::path root = fs::temp_directory_path() / ("holmfast-bench-scripts-" + std::to_string(::getpid()));
  fs::path sources = root / "src";
  std::vector<std::string> modules;

  Corpus() {
    fs::remove_all(root);
    std::vector<std::string> dirs;
    for (const char* name : Holmfast::ScriptBundles::kNames) {
      std::string key = Holmfast::ScriptBundles::KeyOf(name);
      // The key "lua" stands for the top folder and is tested first, because substr(4) on its
      // three characters would throw. Other keys lose four characters and turn underscores into
      // folders: "lua_a_b" becomes "a/b".
      std::string dir = key == "lua" ? "" : key.substr(4);
      std::replace(dir.begin(), dir.end(), '_', '/');
      dirs.push_back(dir);
    }
    // Scripts are dealt out in turn: with 25 folders, script 27 lands in folder 2 and each folder
    // gets 80. The running number keeps module names unique across folders.
    for (int i = 0; i < 2000; ++i) {
      const std::string& dir = dirs[i % dirs.size()];
      std::string module = (dir.empty() ? "" : dir + "/") + "m" + std::to_string(i);
      fs::create_directories(sources / (dir.empty() ? "." : dir));
      // The temporary stream closes at the end of this statement, so the file is complete before
      // packing.
      std::ofstream(sources / (module + ".lua"))
          << "local M = {}\nM.id = " << i << "\nfunction M.value(x) return x * " << i << " + 1 end\nreturn M\n";
      modules.push_back(module);
    }
    std::ofstream game(sources / "game.lua");
    // Main requires every module before it sets the global "started", so that variable marks the
    // end of all loading. MODULES is assigned after the function's text but is looked up only when
    // Main runs.
    game << "game = {}\nfunction game.Main(kind)\n  local sum = 0\n";
    game << "  for _, name in ipairs(MODULES) do sum = sum + require(name).value(1) end\n";
    game << "  started = kind\nend\nMODULES = {";
    for (auto& m : modules) game << "'" << m << "',";
    game << "}\n";
    // The stream is still in scope when Pack reads the folder, so it must be closed here or its
    // buffered tail could be missing from the package.
    game.close();
    Holmfast::ScriptBundles::Pack(sources.string(), (root / "app/StreamingAssets/lua").string());
    std::ofstream(root / "app/StreamingAssets/version.json") << "{\"version\":\"1.0.0\"}\n";
  }
  ~Corpus() { fs::remove_all(root); }
};

Corpus& SharedCorpus() {
  // Built on first use and shared by both start benchmarks, which call this ahead of their timed
  // loops so that writing and packing stay out of the figures.
  static Corpus corpus;
  return corpus;
}

void BM_ScriptStart_InitStartToMain(benchmark::State& state) {
  Corpus& corpus = SharedCorpus();
  engine::Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    // A new engine and manager per iteration make every start a first one; building and tearing
    // them down is part of the measured time.
    auto clockOwner = std::make_unique<engine::ManualClock>();
    auto* clock = clockOwner.get();
    engine::Engine eng(std::move(clockOwner));
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    engine::Application::SetFolders((corpus.root / "app").string(), (corpus.root / "data").string(),
                                    (corpus.root / "app/StreamingAssets").string());
    Holmfast::RegisterHostClasses();
    auto* manager = engine::GameObject::Create("host")->AddComponent<Holmfast::LuaManager>();
    manager->InitStart("game", 0, 0);
    std::vector<engine::Variant> started;
    // Each turn advances the manual clock by a thirtieth of a second without sleeping, then asks
    // the script state for "started". The state pointer is null-checked first, and a nil result
    // means Main has not finished yet.
    for (;;) {
      clock->Advance(1.0 / 30);
      eng.Tick();
      started.clear();
      if (manager->lua() && manager->lua()->DoString("return started", "poll", &started) && !started.empty() &&
          started[0].isString())
        break;
    }
  }
}
BENCHMARK(BM_ScriptStart_InitStartToMain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScriptStart_PlainLuaJitFromDisk(benchmark::State& state) {
  Corpus& corpus = SharedCorpus();
  // Module names already contain slashes, so "a/m7" fills the question mark and gives
  // sources/a/m7.lua. Going in front of the default path makes these files win.
  std::string path = "package.path = '" + corpus.sources.string() + "/?.lua;' .. package.path";
  for (auto _ : state) {
    // A fresh state has none of these modules in package.loaded, so each require reads and
    // compiles its file again.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, path.c_str());
    luaL_dofile(L, (corpus.sources / "game.lua").c_str());
    lua_getglobal(L, "game");
    lua_getfield(L, -1, "Main");
    lua_pushstring(L, "game");
    // A failed call leaves its message on top of the stack, where it has to be read before
    // lua_close frees it.
    if (lua_pcall(L, 1, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
  }
}
BENCHMARK(BM_ScriptStart_PlainLuaJitFromDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

struct CallFixture {
  // Initialised before the constructor body runs, since the objects and the manager made there
  // need a live engine.
  std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
  Holmfast::LuaManager* manager = nullptr;
  CallFixture() {
    engine::Log::SetConsoleEnabled(false);
    engine::GameObject::Create("GameManager");
    Holmfast::RegisterHostClasses();
    manager = Holmfast::AppFacade::Instance().AddManager<Holmfast::LuaManager>(Holmfast::ManagerName::Lua);
    // Both call benchmarks run this same function. It returns nothing and adds to a global, 3.5
    // per call with the arguments 1 and 2.5.
    manager->DoString("game = {} total = 0 function game.Add(a, b) total = total + a + b end", "bench");
  }
};

void BM_CallMethod_UtilCallMethod(benchmark::State& state) {
  CallFixture f;
  // Built once outside the loop, so the cost of filling the vector is not counted as part of the
  // call.
  const std::vector<engine::Variant> args{1, 2.5};
  for (auto _ : state) Holmfast::Util::CallMethod("game", "Add", args);
}
BENCHMARK(BM_CallMethod_UtilCallMethod);

void BM_CallMethod_BarePcall(benchmark::State& state) {
  CallFixture f;
  lua_State* L = f.manager->lua()->L();
  for (auto _ : state) {
    // lua_pcall consumes the function and its two arguments but leaves the "game" table below
    // them. The closing lua_pop removes it; otherwise the stack would grow by one slot per
    // iteration.
    lua_getglobal(L, "game");
    lua_getfield(L, -1, "Add");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2.5);
    benchmark::DoNotOptimize(lua_pcall(L, 2, 0, 0));
    lua_pop(L, 1);
  }
}
BENCHMARK(BM_CallMethod_BarePcall);

}  // namespace
