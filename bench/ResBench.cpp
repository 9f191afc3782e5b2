// Content and resources: loading object templates out of packed bundles with
// shared dependencies (against reading the same files from disk, the limit),
// instantiating a large template, and the request manager's frame with a long
// queue.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleCache.h"
#include "engine/assets/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/render/Texture2D.h"
#include "host/AppConst.h"
#include "res/ResLoaderCoroutine.h"
#include "res/ResLoaderMgr.h"
#include "startup/Bindings.h"
#include "tools/pack/AssetBundleBuilder.h"

namespace {
namespace fs = std::filesystem;

constexpr int kBundles = 100;
constexpr int kTemplatesPerBundle = 10;
constexpr int kSharedTextureBundles = 10;

void Write(const std::string& path, const std::string& content) {
  engine::files::CreateDirectories(engine::files::FolderOf(path));
  engine::files::WriteAtomic(path, content);
}

// A packed game of 100 window bundles of 10 templates each, every window
// bundle depending on one of 10 shared texture bundles; built once.
struct PackedGame {
  std::string root;
  std::string streaming;
  std::vector<std::string> files;  // every packed file, for the disk read

  PackedGame() {
    char pattern[] = "/tmp/holmfast-resbench-XXXXXX";
    root = ::mkdtemp(pattern);
    auto png = engine::Texture2D(8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 128)).EncodeToPNG();
    for (int t = 0; t < kSharedTextureBundles; ++t)
      Write(root + "/src/ui/texture/t" + std::to_string(t) + "/icon.png", std::string(png.begin(), png.end()));
    for (int b = 0; b < kBundles; ++b)
      for (int i = 0; i < kTemplatesPerBundle; ++i) {
        std::string json = R"({"name": "w)" + std::to_string(i) +
                           R"(", "components": [{"type": "UITexture", "fields": {"depth": 2, "mainTexture": {"asset": "ui/texture/t)" +
                           std::to_string(b % kSharedTextureBundles) +
                           R"(/icon"}}}], "children": [{"name": "title", "components": [{"type": "UILabel", "fields": {"text": "hello"}}]}]})";
        Write(root + "/src/ui/win" + std::to_string(b) + "/w" + std::to_string(i) + ".template.json", json);
      }
    streaming = root + "/app/StreamingAssets";
    Holmfast::RegisterHostClasses();  // the pack reads the templates against them
    Holmfast::BuildAssetBundles(root + "/src", streaming);
    for (auto& entry : fs::recursive_directory_iterator(streaming))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  ~PackedGame() { fs::remove_all(root); }
};

PackedGame& Game() {
  static PackedGame game;
  return game;
}

// An engine on a manual clock with the host's classes and the desktop
// player's folders pointing at the packed game.
struct Client {
  engine::ManualClock* clock;
  std::unique_ptr<engine::Engine> engine;

  Client() {
    auto owned = std::make_unique<engine::ManualClock>();
    clock = owned.get();
    engine = std::make_unique<engine::Engine>(std::move(owned));
    Holmfast::RegisterHostClasses();
    Holmfast::AppConst::Settings().LoadOrilRes = false;
    engine::Log::SetConsoleLevel(engine::LogType::Error);
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    engine::Application::SetFolders(Game().root + "/app", Game().root + "/data", Game().streaming);
    engine::BundleCache::SetFolder("");
  }
  void Frame() {
    clock->Advance(1.0 / 30);
    engine->Tick();
  }
  template <class F>
  void FramesUntil(F done) {
    while (!done()) Frame();
  }
};

// Reading every packed file from disk: what no loader can beat.
void BM_ReadPackedFilesFromDisk(benchmark::State& state) {
  auto& game = Game();
  std::size_t bytes = 0;
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    bytes = 0;
    for (auto& path : game.files) {
      std::ifstream in(path, std::ios::binary);
      while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) bytes += in.gcount();
    }
  }
  state.counters["files"] = static_cast<double>(game.files.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_ReadPackedFilesFromDisk)->Unit(benchmark::kMillisecond);

// 1,000 templates from 100 bundles (and their 10 shared dependencies): the
// manifests, every bundle fetched, counted and its templates made, then all
// released and unloaded.
void BM_Load1000TemplatesFrom100Bundles(benchmark::State& state) {
  Game();
  for (auto _ : state) {
    Client client;
    auto& loader = *ResMgr::ResLoaderCoroutine::Instance();
    bool ready = false;
    loader.Init([&](bool) { ready = true; }, "patch");
    client.FramesUntil([&] { return ready; });
    int done = 0;
    std::vector<std::shared_ptr<ResMgr::ResLoadInfo>> requests;
    for (int b = 0; b < kBundles; ++b)
      for (int i = 0; i < kTemplatesPerBundle; ++i)
        requests.push_back(loader.LoadRes<int*>("ui/win" + std::to_string(b), "w" + std::to_string(i), &done,
                                                [](ResMgr::ResLoadInfo&, int*& count) { ++*count; }));
    client.FramesUntil([&] { return done == kBundles * kTemplatesPerBundle; });
    for (auto& request : requests) loader.UnLoadAsset(request);
    if (loader.abCount() != 0) state.SkipWithError("bundles left after releasing everything");
  }
  state.counters["templates"] = kBundles * kTemplatesPerBundle;
}
BENCHMARK(BM_Load1000TemplatesFrom100Bundles)->Unit(benchmark::kMillisecond);

// One copy of a template of 1,000 objects (a root, 10 panels of 99 items),
// each with a label.
void BM_Instantiate1000ObjectTemplate(benchmark::State& state) {
  Client client;
  std::string items;
  for (int i = 0; i < 99; ++i)
    items += std::string(i ? "," : "") + R"({"name": "item", "components": [{"type": "UILabel", "fields": {"text": "x"}}]})";
  std::string panels;
  for (int p = 0; p < 10; ++p) panels += std::string(p ? "," : "") + R"({"name": "panel", "children": [)" + items + "]}";
  auto original = engine::ReadObjectTemplate(R"({"name": "window", "children": [)" + panels + "]}",
                                             [](std::string_view) { return nullptr; });
  for (auto _ : state) {
    engine::GameObject* copy = engine::GameObject::Instantiate(*original);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    engine::GameObject::Destroy(copy);
    client.Frame();
    state.ResumeTiming();
  }
  state.counters["objects"] = 1000;
}
BENCHMARK(BM_Instantiate1000ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The request manager's frame (one load started, one release carried out)
// with 10,000 requests waiting behind it and 10,000 releases queued.
void BM_RequestManagerFrameWith10000Queued(benchmark::State& state) {
  Client client;
  auto& manager = Holmfast::ResLoaderMgr::Instance();
  bool ready = false;
  manager.initResMgr([&](bool) { ready = true; });
  client.FramesUntil([&] { return ready; });
  std::vector<std::string> ids;
  auto queue = [&] { ids.push_back(manager.Load("ui/win0", "w0", false, nullptr, nullptr, {})); };
  for (int i = 0; i < 10000; ++i) queue();
  std::size_t released = 0;
  for (int i = 0; i < 10000; ++i) manager.UnLoad(std::to_string(1000000 + i), nullptr);  // match nothing
  for (auto _ : state) {
    manager.Update();
    client.Frame();
    queue();
    manager.UnLoad(ids[released++], nullptr);
  }
  state.counters["waiting"] = static_cast<double>(manager.waitingTasks().size());
  manager.clean();
}
BENCHMARK(BM_RequestManagerFrameWith10000Queued)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
