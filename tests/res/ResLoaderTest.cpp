// The bundle loader on real packed bundles: dependencies, reference counts,
// releases, failures, scenes and the diagnostics.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/HttpTestServer.h"
#include "engine/core/Log.h"
#include "engine/io/Loader.h"
#include "res/ResFixture.h"
#include "support/ZipPackage.h"

namespace {

using ResMgr::ResLoaderCoroutine;
using res_test::IconHolder;
using res_test::ResFixture;

// Binary mode keeps every byte as it is on disk. A file that can't be opened gives an empty
// string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every packed file by its path relative to the packed folder.
std::map<std::string, std::string> PackedFiles(const std::string& root) {
  // The keys use forward slashes on every platform, for example "ui/main.bundle3d", so they serve
  // unchanged as request paths and as archive entry names.
  std::map<std::string, std::string> files;
  for (auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), root).generic_string()] = ReadAll(entry.path());
  return files;
}

// Null stands both for an asset that wasn't found and for one without an IconHolder. The holder
// belongs to the asset, so the pointer is good only while that lives.
IconHolder* HolderOf(const std::shared_ptr<ResMgr::ResLoadInfo>& request, const std::string& name) {
  auto asset = std::dynamic_pointer_cast<engine::GameObject>(request->FindAsset(name));
  return asset ? asset->GetComponent<IconHolder>() : nullptr;
}

// ---- where the bundles come from ----

enum class Source { File, Http, AndroidPackage };

// These names end up in the test names, where the test library accepts only letters, digits and
// underscores.
const char* NameOf(Source source) {
  switch (source) {
    case Source::File: return "File";
    case Source::Http: return "Http";
    default: return "AndroidPackage";
  }
}
// Found by the test library through argument-dependent lookup, so failures print the source's name
// instead of a number.
void PrintTo(Source source, std::ostream* os) { *os << NameOf(source); }

// Runs the same test body over each source, which shows that counting and unloading don't depend
// on where the bytes come from.
class BundleSourceTest : public ResFixture, public ::testing::WithParamInterface<Source> {
 protected:
  void SetUp() override {
    Pack();
    switch (GetParam()) {
      case Source::File: DesktopPlayer(); break;
      case Source::Http: {
        // Read into memory before the server starts; the handler afterwards only looks files up.
        files_ = PackedFiles(dir / "packed");
        // The capture drops the leading slash: a request for "/ui/main.bundle3d" looks up
        // "ui/main.bundle3d".
        server_.routes().Get(R"(/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
          std::string name = req.matches[1].str();
          {
            // The handler runs on a server thread while the test reads the counters through Hits,
            // so both take the lock.
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so requests answered with 404 count too.
            ++hits_[name];
          }
          auto it = files_.find(name);
          if (it == files_.end()) {
            res.status = 404;
            return;
          }
          res.set_content(it->second, "application/octet-stream");
        });
        server_.Start();
        engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
        engine::BundleCache::SetFolder(dir / "cache");
        // Sends each file name to the test server. The other two sources leave this hook alone and
        // rely on the streaming assets folder.
        Loader().locate = [this](const std::string& name) { return server_.Url("/" + name); };
        break;
      }
      case Source::AndroidPackage: {
        std::map<std::string, std::string> entries;
        // The entries need the "assets/" prefix because the streaming assets address below ends in
        // "!/assets": "ui/main.bundle3d" is stored as "assets/ui/main.bundle3d".
        for (auto& [name, bytes] : PackedFiles(dir / "packed")) entries["assets/" + name] = bytes;
        testing_support::WriteZip(dir / "game.apk", entries);
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        engine::Application::SetFolders(dir / "game.apk", dir / "data", "jar:file://" + dir / "game.apk!/assets");
        engine::BundleCache::SetFolder(dir / "cache");
        break;
      }
    }
  }

  // A name that was never requested gives 0.
  int Hits(const std::string& name) {
    std::lock_guard lock(mutex_);
    return hits_[name];
  }

  testing_support::TestHttpServer server_;
  std::map<std::string, std::string> files_;
  std::mutex mutex_;
  std::map<std::string, int> hits_;
};

TEST_P(BundleSourceTest, SharedDependencyIsFetchedOnceCountedPerRequesterAndUnloadedWithTheLast) {
  InitLoader();
  int loginDone = 0, bagDone = 0;
  // The capitals are deliberate: the path is brought to lower case, and the counts below are found
  // under "ui/main.bundle3d".
  auto login = Request("UI/Main", "login", loginDone);
  auto bag = Request("ui/bag", "bag", bagDone);
  ASSERT_TRUE(FramesUntil([&] { return loginDone && bagDone; }));
  EXPECT_EQ(loginDone, 1);
  EXPECT_EQ(bagDone, 1);

  // The texture bundle was loaded before each window, so their references resolved.
  ASSERT_NE(HolderOf(login, "login"), nullptr);
  ASSERT_NE(HolderOf(login, "login")->icon, nullptr);
  ASSERT_NE(HolderOf(bag, "bag")->icon, nullptr);
  // The same texture object, not two equal ones: both windows were resolved against one loaded
  // bundle.
  EXPECT_EQ(HolderOf(login, "login")->icon, HolderOf(bag, "bag")->icon);
  EXPECT_EQ(RefCount("ui/main.bundle3d"), 1);
  EXPECT_EQ(RefCount("ui/bag.bundle3d"), 1);
  EXPECT_EQ(RefCount("ui/texture/common.bundle3d"), 2) << "one reference for each bundle that needed it";
  // Only the HTTP source can count fetches. Two windows needing the bundle must still cause a
  // single request.
  if (GetParam() == Source::Http) {
    EXPECT_EQ(Hits("ui/texture/common.bundle3d"), 1);
  }

  // Releasing the login window removes its own bundle and takes the texture bundle from 2 to 1.
  // The bag still needs it, so it stays loaded.
  Loader().UnLoadAsset(login);
  EXPECT_FALSE(Known("ui/main.bundle3d"));
  EXPECT_FALSE(InLoadedSet("ui/main.bundle3d"));
  EXPECT_EQ(RefCount("ui/texture/common.bundle3d"), 1);
  EXPECT_TRUE(InLoadedSet("ui/texture/common.bundle3d"));

  // The last requester takes the texture bundle from 1 to 0, and it is unloaded along with the
  // bag's.
  Loader().UnLoadAsset(bag);
  EXPECT_EQ(Loader().abCount(), 0);
  EXPECT_FALSE(InLoadedSet("ui/texture/common.bundle3d"));
  EXPECT_FALSE(InLoadedSet("ui/bag.bundle3d"));
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

// The last argument names each instance after its source rather than by index.
INSTANTIATE_TEST_SUITE_P(Sources, BundleSourceTest,
                         ::testing::Values(Source::File, Source::Http, Source::AndroidPackage),
                         [](const ::testing::TestParamInfo<Source>& info) { return NameOf(info.param); });

// ---- the desktop player ----

class ResLoaderTest : public ResFixture {
 protected:
  void SetUp() override {
    Pack();
    DesktopPlayer();
  }
};

TEST_F(ResLoaderTest, BundleNamesAndTheirManifests) {
  InitLoader();
  // The path is put in lower case and the extension added, unless it is already there.
  EXPECT_EQ(ResLoaderCoroutine::GetRealAssetPath("UI/Main/Login"), "ui/main/login.bundle3d");
  EXPECT_EQ(ResLoaderCoroutine::GetRealAssetPath("ui/a.bundle3d"), "ui/a.bundle3d");

  struct Case {
    std::string bundle, ex, realPath;
    std::vector<std::string> deps;
  };
  for (const Case& c : std::vector<Case>{
           {"ui/main.bundle3d", "ui/", "main.bundle3d", {"texture/common.bundle3d"}},
           {"ui/plain", "ui/", "plain.bundle3d", {}},
           {"scenes/town", "scenes/", "town.bundle3d", {"ground.bundle3d"}},
           {"effect/fire", "", "effect/fire.bundle3d", {}},
       }) {
    // The area prefix picks the manifest and is cut off the name: "ui/plain" becomes "ui/" and
    // "plain.bundle3d". Paths outside ui/ and scenes/, such as effect/fire, have an empty prefix
    // and keep their whole path.
    auto info = Loader().GetDependsInfo(c.bundle);
    ASSERT_TRUE(info) << c.bundle;
    EXPECT_EQ(info->_ex, c.ex) << c.bundle;
    EXPECT_EQ(info->_realPath, c.realPath) << c.bundle;
    EXPECT_EQ(info->_deps, c.deps) << c.bundle;
  }
}

TEST_F(ResLoaderTest, TwoRequestsInOneFrameFetchOnceAndCountTwo) {
  InitLoader();
  int first = 0, second = 0;
  // No frame passes between the requests, so the second finds the first still loading and has to
  // join it while adding its own reference.
  auto a = Request("ui/plain", "tip", first);
  auto b = Request("ui/plain", "tip", second);
  ASSERT_TRUE(FramesUntil([&] { return first && second; }));
  EXPECT_EQ(RefCount("ui/plain.bundle3d"), 2);
  EXPECT_EQ(a->FindAsset("tip"), b->FindAsset("tip"));
  Loader().UnLoadAsset(a);
  EXPECT_TRUE(InLoadedSet("ui/plain.bundle3d"));
  Loader().UnLoadAsset(b);
  EXPECT_FALSE(Known("ui/plain.bundle3d"));
}

TEST_F(ResLoaderTest, ReleaseWhileFetchingCompletesSilentlyAndGivesTheReferenceBack) {
  InitLoader();
  int done = 0;
  auto login = Request("ui/main", "login", done);
  // The reference is taken inside the request, before any frame has run.
  EXPECT_EQ(RefCount("ui/main.bundle3d"), 1);
  Loader().UnLoadAsset(login);  // still loading
  EXPECT_EQ(RefCount("ui/main.bundle3d"), 1) << "released only when its load ends";
  // The release is remembered and applied when the load ends; the entry then goes and the callback
  // is skipped, so `done` stays 0.
  ASSERT_TRUE(FramesUntil([&] { return !Known("ui/main.bundle3d"); }));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(Loader().abCount(), 0) << "its dependency went with it";
  EXPECT_FALSE(InLoadedSet("ui/texture/common.bundle3d"));
}

TEST_F(ResLoaderTest, OverReleaseIsLoggedKeepsTheCountAtZeroAndTouchesNoLaterEntry) {
  InitLoader();
  int done = 0;
  auto first = Request("ui/plain", "tip", done);
  ASSERT_TRUE(FramesUntil([&] { return done == 1; }));
  // Held here because the loader forgets the entry at the release, and its count is checked again
  // afterwards.
  auto entry = first->assetInfo;
  Loader().UnLoadAsset(first);
  EXPECT_FALSE(Known("ui/plain.bundle3d"));

  // Makes a new entry under the same bundle name, while `first` still points to the old one.
  auto again = Request("ui/plain", "tip", done);
  ASSERT_TRUE(FramesUntil([&] { return done == 2; }));
  // The release works on the request's own entry, whose count is already 0, and not on whatever
  // the bundle name leads to now. Going by name would take away the reference of `again`.
  Loader().UnLoadAsset(first);  // once too often
  EXPECT_TRUE(Logged(engine::LogType::Error, "release count error ui/plain.bundle3d"));
  EXPECT_EQ(entry->refCount, 0) << "never negative";
  EXPECT_EQ(RefCount("ui/plain.bundle3d"), 1) << "the later request's entry is untouched";
  EXPECT_TRUE(InLoadedSet("ui/plain.bundle3d"));
  ASSERT_NE(again->FindAsset("tip"), nullptr);
  EXPECT_TRUE(again->FindAsset("tip")->IsAlive());
}

TEST_F(ResLoaderTest, DependingOnUiTexturesIsMarked) {
  InitLoader();
  int done = 0;
  auto login = Request("ui/main", "login", done);
  auto tip = Request("ui/plain", "tip", done);
  auto spark = Request("effect/fire", "spark", done);
  ASSERT_TRUE(FramesUntil([&] { return done == 3; }));
  // Only the login window has a dependency among the UI textures. The mark belongs to the
  // dependent bundle and not to the texture bundle itself.
  EXPECT_TRUE(login->assetInfo->isDependTexture);
  EXPECT_FALSE(tip->assetInfo->isDependTexture);
  EXPECT_FALSE(spark->assetInfo->isDependTexture);
  EXPECT_FALSE(Loader().bundles().at("ui/texture/common.bundle3d")->isDependTexture);
}

TEST_F(ResLoaderTest, CorruptBundleFailsOnlyItsOwnLoad) {
  InitLoader();
  int done = 0;
  auto login = Request("ui/main", "login", done);
  ASSERT_TRUE(FramesUntil([&] { return done == 1; }));

  // Two kinds of damage: a file cut to half its length, and one of full length in which every byte
  // is wrong.
  for (std::string damage : {"truncated", "garbage"}) {
    SCOPED_TRACE(damage);
    std::string path = PackedPath("ui/plain.bundle3d");
    std::string bytes = ReadAll(path);
    // The temporary stream closes at the end of the statement, so the damage is on disk before the
    // request reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << (damage == "truncated" ? bytes.substr(0, bytes.size() / 2) : std::string(bytes.size(), '\x5a'));
    // Without this, the error logged in the first round would satisfy the check in the second.
    log.clear();
    int tipDone = 0, sparkDone = 0;
    auto tip = Request("ui/plain", "tip", tipDone);
    auto spark = Request("effect/fire", "spark", sparkDone);
    // A failed load still calls back; the failure shows in `err` and in the asset that can't be
    // found.
    ASSERT_TRUE(FramesUntil([&] { return tipDone && sparkDone; }));
    EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "www error: "));
    EXPECT_TRUE(tip->assetInfo->err);
    EXPECT_EQ(tip->FindAsset("tip"), nullptr);
    EXPECT_NE(spark->FindAsset("spark"), nullptr) << "other requests go on";
    EXPECT_TRUE(HolderOf(login, "login")->gameObject()->IsAlive()) << "loaded bundles are untouched";
    EXPECT_TRUE(InLoadedSet("ui/main.bundle3d"));
    // A failed request holds a reference like any other. Once it is released the entry is gone,
    // and the next request reads the file afresh instead of meeting the old error.
    Loader().UnLoadAsset(tip);
    Loader().UnLoadAsset(spark);
    EXPECT_FALSE(Known("ui/plain.bundle3d"));
    // Puts the intact bytes back, both for the next round, which damages them anew, and for the
    // load after the loop.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Mended, the same bundle loads again.
  int tipDone = 0;
  auto tip = Request("ui/plain", "tip", tipDone);
  ASSERT_TRUE(FramesUntil([&] { return tipDone == 1; }));
  EXPECT_NE(tip->FindAsset("tip"), nullptr);
}

TEST_F(ResLoaderTest, MissingManifestOnlyWarnsAndItsAreaCannotLoad) {
  // This is the manifest of the ui/ area. The bundles themselves stay in place, so what fails is
  // looking up their dependencies.
  std::filesystem::remove(PackedPath("ui/ui"));
  InitLoader();  // still reports true
  EXPECT_TRUE(Logged(engine::LogType::Warning, "manifest load fail!!! <ui/>"));
  EXPECT_FALSE(LoggedContaining(engine::LogType::Warning, "<patch>"));

  int done = 0;
  auto spark = Request("effect/fire", "spark", done);
  auto tip = Request("ui/plain", "tip", done);
  ASSERT_TRUE(FramesUntil([&] { return done >= 1; }));
  // Ten more frames, to see that the window's request stays unanswered and wasn't merely slower
  // than the effect.
  Frames(10);
  EXPECT_EQ(done, 1) << "the effect loads; the window has no manifest and never completes";
  EXPECT_NE(spark->FindAsset("spark"), nullptr);
  EXPECT_FALSE(Known("ui/plain.bundle3d")) << "it was never counted";
  Loader().UnLoadAsset(tip);  // releasing it is harmless
  EXPECT_FALSE(LoggedContaining(engine::LogType::Error, "release count error"));
}

TEST_F(ResLoaderTest, DiagnosticsTexts) {
  InitLoader();
  int done = 0;
  auto login = Request("ui/main", "login", done);
  auto tip = Request("ui/plain", "tip", done);
  auto tip2 = Request("ui/plain", "tip", done);
  ASSERT_TRUE(FramesUntil([&] { return done == 3; }));
  // Counts bundles, not requests: the two for ui/plain share one entry, and the texture bundle
  // comes in as a dependency of ui/main.
  EXPECT_EQ(Loader().abCount(), 3);
  EXPECT_EQ(Loader().abLog(),
            "assetsbundle using[3]:\n"
            "ui/main.bundle3d(1)\n"
            "ui/plain.bundle3d(2)\n"
            "ui/texture/common.bundle3d(1)\n");
  // The comparison below is with the whole list of Info messages, so earlier ones have to go.
  log.clear();
  Loader().PrintUsingState();
  EXPECT_EQ(Messages(engine::LogType::Info),
            std::vector<std::string>{"Res using state\n"
                                     "all count:3\n"
                                     "ui/main.bundle3d\t\t\t\tusingCount:1\n"
                                     "ui/plain.bundle3d\t\t\t\tusingCount:2\n"
                                     "ui/texture/common.bundle3d\t\t\t\tusingCount:1\n"});
}

TEST_F(ResLoaderTest, InstanceIsFoundOrMadeAndSurvivesSceneChanges) {
  auto* loader = ResLoaderCoroutine::Instance();
  ASSERT_NE(loader, nullptr);
  EXPECT_EQ(loader->gameObject()->name(), "AysncLoaderAsync");
  // Scene id 0 marks an object that is kept when the scene changes.
  EXPECT_EQ(loader->gameObject()->sceneId(), 0);
  EXPECT_EQ(ResLoaderCoroutine::Instance(), loader);
  EXPECT_EQ(ResLoaderCoroutine::Existing(), loader);
}

TEST_F(ResLoaderTest, SceneWithItsDependencyLoadsAndKeepsSurvivingObjects) {
  InitLoader();
  auto* kept = engine::GameObject::Create("Kept");
  engine::GameObject::DontDestroyOnLoad(kept);
  auto* dropped = engine::GameObject::Create("Dropped");
  // Tells afterwards whether the object was destroyed, without touching its raw pointer.
  engine::Ref<engine::GameObject> droppedRef(dropped);

  int calls = 0;
  // Starts as true so that the check below passes only if the callback really reports success.
  bool failed = true;
  Loader().LoadScene("scenes/town", [&](bool f) { ++calls, failed = f; });
  ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(Loader().sceneLoading());
  Frame();

  auto* root = engine::GameObject::Find("TownRoot");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetComponent<IconHolder>(), nullptr);
  // The icon outlives its bundle's place in the loaded set because the component shares ownership
  // of the texture.
  EXPECT_NE(root->GetComponent<IconHolder>()->icon, nullptr) << "the ground bundle was there when the scene loaded";
  EXPECT_TRUE(kept->IsAlive());
  EXPECT_FALSE(droppedRef);
  EXPECT_FALSE(InLoadedSet("scenes/town.bundle3d")) << "scene bundles go once the scene is made";
  EXPECT_FALSE(InLoadedSet("scenes/ground.bundle3d"));
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

TEST_F(ResLoaderTest, LaterSceneRequestReplacesTheWaitingOne) {
  InitLoader();
  std::vector<std::string> called;
  // The town starts loading, the cave waits, and the sea takes the cave's place. Of the three
  // callbacks only the last one runs.
  Loader().LoadScene("scenes/town", [&](bool) { called.push_back("town"); });
  Loader().LoadScene("scenes/cave", [&](bool) { called.push_back("cave"); });
  Loader().LoadScene("scenes/sea", [&](bool f) { called.push_back(f ? "sea failed" : "sea"); });
  ASSERT_TRUE(FramesUntil([&] { return !called.empty(); }));
  Frame();
  EXPECT_EQ(called, std::vector<std::string>{"sea"});
  EXPECT_NE(engine::GameObject::Find("SeaRoot"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("CaveRoot"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("TownRoot"), nullptr) << "replaced by the sea";
}

TEST_F(ResLoaderTest, SceneWhoseBundleIsMissingReportsFailure) {
  InitLoader();
  // Removed after the manifests were read, so the scene is still known by name and the failure
  // comes from fetching its bundle.
  std::filesystem::remove(PackedPath("scenes/cave.bundle3d"));
  bool failed = false;
  int calls = 0;
  // The callback runs on failure too, with true as its argument, so a caller waiting for the scene
  // isn't left hanging.
  Loader().LoadScene("scenes/cave", [&](bool f) { ++calls, failed = f; });
  ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
  EXPECT_TRUE(failed);
  EXPECT_EQ(engine::GameObject::Find("CaveRoot"), nullptr);
}

}  // namespace
