/*
 * Creates the Lua state and carries it through an asynchronous start: local paths, script bundles,
 * "game.lua", "game.Main", then the looper that gives the scripts their frames. Each step begins
 * when the one before reports, so InitStart returns long before the scripts run. The steps share
 * loader_ and lua_, which Close empties, and callbacks therefore test them again. Restart runs
 * Close, Create and InitStart in that order.
 */
#include "script/LuaManager.h"

#include <utility>

#include "engine/assets/BundleCache.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Loader.h"
#include "host/Names.h"
#include "host/ThreadMgr.h"
#include "host/UtilPlatform.h"
#include "lua/LuaLooper.h"
#include "lua/LuaState.h"
#include "lua/SamplingProfiler.h"
#include "patch/GlobalPath.h"
#include "patch/VersionCfg.h"
#include "patch/VersionCheck.h"
#include "script/ScriptBundles.h"
#include "script/UtilBridge.h"

namespace Holmfast {

// Constructor and destructor are defined here because the header only declares lua::State, and
// unique_ptr needs the full type to delete it.
LuaManager::LuaManager() = default;
LuaManager::~LuaManager() {
  // The profile keeps what the last state counted.
  if (lua_) lua::SamplingProfiler::OfThisClient().Detach(*lua_);
}

void LuaManager::Awake() { Create(); }

void LuaManager::Create() {
  loader_ = std::make_unique<LuaLoader>();
  lua_ = std::make_unique<lua::State>();
  // The state keeps this raw pointer, so the loader has to outlive it. Close resets lua_ before
  // loader_, and the member order in the header gives the same sequence on destruction.
  LuaLoader* loader = loader_.get();
  lua_->SetLoader([loader](std::string_view name) -> std::optional<std::string> {
    auto bytes = loader->ReadFile(std::string(name));
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  });
  lua_settop(lua_->L(), 0);
  // Script coroutines wait on this manager's routines.
  lua_->SetCoroutineRunner(this);
  std::string error;
  // A profiler that cannot attach is only logged; the scripts start without it.
  if (!lua::SamplingProfiler::OfThisClient().Attach(*lua_, &error)) engine::Log::Error(error);
}

void LuaManager::InitStart(std::string type, std::int32_t param1, std::int32_t param2) {
  // Bundles downloaded by an earlier run may be of another version: start from an empty cache.
  engine::BundleCache::ClearCache();
  // Kept in members because StartMain passes them to "game.Main" only after the bundles have
  // loaded.
  main_type_ = std::move(type);
  param1_ = param1;
  param2_ = param2;
  // The callbacks hold a Ref instead of `this`: the manager may be destroyed, or closed with lua_
  // null, while the start is waiting. In both cases the chain ends there without an error.
  engine::Ref<LuaManager> self(this);
  StartRoutine(GlobalPath::InitLocalPaths([self] {
    LuaManager* manager = self.get();
    if (!manager || !manager->lua_) return;
    manager->InitLuaPath();
    manager->InitLuaBundle([self] {
      LuaManager* m = self.get();
      if (!m || !m->lua_) return;
      m->lua_->Start();
      m->StartMain();
    });
  }));
}

void LuaManager::InitLuaPath() { lua_->AddSearchPath(Util::AppContentPath() + "lua"); }

void LuaManager::InitLuaBundle(std::function<void()> complate) {
  if (!loader_->beZip) {
    complate();
    return;
  }
  // The list of the game's other bundles is asked for with the 25, so that a
  // game without any starts as early; those are loaded after the 25.
  auto list = engine::Loader::Load(GlobalPath::GetRelPath(ScriptBundles::kListName));
  engine::Ref<LuaManager> self(this);
  StartRoutine(LoadLuaBundle({ScriptBundles::kNames.begin(), ScriptBundles::kNames.end()},
                             [self, list, complate = std::move(complate)] {
                               // Runs after the 25 are added. If Close has emptied loader_
                               // meanwhile, the listed bundles are not loaded and `complate` is
                               // not called.
                               LuaManager* m = self.get();
                               if (!m || !m->loader_) return;
                               m->StartRoutine(m->LoadListedBundles(list, complate));
                             }));
}

engine::Routine LuaManager::LoadListedBundles(std::shared_ptr<engine::LoadRequest> list, std::function<void()> complate) {
  co_await list;
  std::vector<std::string> names, refused;
  // A package without the list has only the 25.
  if (list->error().empty()) names = ScriptBundles::ParseList(list->text(), refused);
  for (const std::string& line : refused)
    engine::Log::Error(std::string(ScriptBundles::kListName) + ": \"" + line +
                       "\" is not a script bundle of the lua/ folder beyond the 25; skipped");
  // The start goes on in both branches, so a list that is missing, empty or wholly refused does
  // not hold it up.
  if (names.empty()) {
    if (complate) complate();
  } else {
    StartRoutine(LoadLuaBundle(std::move(names), std::move(complate)));
  }
}

// The names are taken by value because the routine is suspended between loads and must own what it
// reads after the caller has returned.
engine::Routine LuaManager::LoadLuaBundle(std::vector<std::string> names, std::function<void()> complate) {
  // Every load is requested at once, so they take one frame together instead
  // of a frame each; the bundles are still added one at a time, in list order.
  std::vector<std::shared_ptr<engine::LoadRequest>> requests;
  requests.reserve(names.size());
  for (const std::string& name : names) requests.push_back(engine::Loader::Load(GlobalPath::GetRelPath(name)));
  for (std::size_t i = 0; i < names.size(); ++i) {
    co_await requests[i];
    // Takes the request out of the vector, so that this reference to the downloaded bytes ends
    // with the loop step instead of lasting until all bundles are done.
    auto request = std::exchange(requests[i], nullptr);
    // A bundle that cannot be loaded is skipped; its scripts fail when required.
    if (request->error().empty() && loader_) {
      std::string error;
      if (auto bundle = engine::AssetBundle::FromBytes(request->bytes(), error))
        loader_->AddBundleEx(names[i], std::move(bundle));
      else
        engine::Log::Error(names[i] + ": " + error);
    }
  }
  // Reached even when bundles failed or loader_ was emptied during a wait, which is why the
  // callbacks passed in test the manager's state themselves.
  if (complate) complate();
}

namespace {
// A type of its own for the hook, because the client context is asked for its entries by type.
struct ScriptsStarting {
  std::function<void(lua::State&)> call;
};
}  // namespace

std::function<void(lua::State& state)>& LuaManager::scriptsStarting() {
  return engine::ClientContext::Current().Get<ScriptsStarting>().call;
}

// The hook comes first so that it sees the state before any game code runs. When "game.lua" fails
// or "game.Main" is missing, the method returns early and running() stays false.
void LuaManager::StartMain() {
  if (auto& starting = scriptsStarting()) starting(*lua_);
  if (!lua_->DoFile("game.lua")) return;
  auto main = lua_->GetFunction("game.Main");
  if (!main) return;
  // "game.Main" failing leaves the looper off: the scripts get no frames.
  bool ok = main->Call(main_type_, param1_, param2_);
  main->Release();
  if (ok) StartLooper();
}

void LuaManager::StartLooper() {
  // Close takes the state from the looper but leaves the component on the game object, so a
  // restart finds it here and does not add a second one.
  auto* looper = gameObject()->GetComponent<lua::LuaLooper>();
  if (!looper) looper = gameObject()->AddComponent<lua::LuaLooper>();
  loop_ = engine::Ref<lua::LuaLooper>(looper);
  looper->SetState(lua_.get());
}

void LuaManager::Restart() {
  engine::Ref<LuaManager> self(this);
  // Queued and not done at once, because a script may be the caller and Close destroys the state
  // it is running in. The quit call comes before Close, while the script functions still exist,
  // and the version configuration is replaced before the new start. "game.Main" then receives
  // "ReStart", 0, 0 in place of the first start's arguments.
  ThreadMgr::QueueMainThread(
      [self] {
        LuaManager* m = self.get();
        if (!m) return;
        Util::CallMethod("game", "OnApplicationQuit");
        if (Util::IsResearchPlatform())
          LoadVersionForResearchPlatform();
        else
          currentVersionCfg() = std::make_shared<VersionCfg>(GlobalPath::GetLocalPlatFormPath("version.json"));
        m->Close();
        m->Create();
        m->InitStart("ReStart", 0, 0);
      },
      0);
}

// This and the calls below do nothing without a state, as after Close; DoString then returns false
// and getFunction null.
void LuaManager::DoFile(const std::string& filename) {
  if (lua_) lua_->DoFile(filename);
}

bool LuaManager::DoString(const std::string& chunk, const std::string& chunkName) {
  return lua_ && lua_->DoString(chunk, chunkName);
}

void LuaManager::CallFunction(const std::string& funcName, const std::vector<engine::Variant>& args) {
  if (lua_) lua_->CallFunction(funcName, args);
}

engine::CallablePtr LuaManager::getFunction(const std::string& funcName) {
  return lua_ ? lua_->GetFunction(funcName) : nullptr;
}

void LuaManager::LuaGC() {
  if (lua_) lua_->Collect();
}

bool LuaManager::running() const { return static_cast<bool>(loop_); }

// The order matters: the looper holds a raw pointer to the state and must lose it first, and the
// profiler needs the state alive to detach. The null tests make a second call do nothing.
void LuaManager::Close() {
  if (lua::LuaLooper* looper = loop_.get()) looper->SetState(nullptr);
  loop_ = nullptr;
  if (lua_) lua::SamplingProfiler::OfThisClient().Detach(*lua_);
  lua_.reset();
  loader_.reset();
}

LuaManager* Base::luaManager() { return Cached(luaManager_, ManagerName::Lua); }

}  // namespace Holmfast
