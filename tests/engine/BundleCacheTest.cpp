/*
 * Asks for bundles by file, jar and HTTP URL, runs frames until each request is done, and checks
 * the bundle or error it ends with. The fixture builds one small text bundle and takes its MD5,
 * and points the cache at a folder inside a temporary directory, so the tests can list, damage or
 * replace the kept copies. The HTTP tests also count the requests served, which tells a kept copy
 * from a fetched one. A loaded bundle holds its name until it is unloaded, so a test that loads
 * the same name again unloads the first one before.
 */
#include "engine/assets/BundleCache.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "HttpTestServer.h"
#include "engine/assets/TextAsset.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "support/ZipPackage.h"

using namespace engine;
using testing_support::EngineFixture;
using testing_support::TempDir;
using testing_support::TestHttpServer;
namespace fs = std::filesystem;

namespace {

std::string BundleFile(const std::string& bundleName, const std::string& greeting) {
  // The bundle name goes into the bytes themselves. That name, not the URL or file name, is what
  // FindLoaded looks up and what a second load collides with.
  auto bytes =
      AssetBundle::Serialize(bundleName, {{"greeting", {AssetKind::Text, {greeting.begin(), greeting.end()}}}});
  return std::string(bytes.begin(), bytes.end());
}

// Gives lower-case hex, high half of each byte first: a digest byte 0x3A becomes "3a". The 16
// bytes of an MD5 make 32 characters.
std::string Md5(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // The buffer has room for the longest digest OpenSSL makes; size comes back as 16 for MD5, and
  // the loop below reads just those bytes.
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += "0123456789abcdef"[digest[i] >> 4];
    hex += "0123456789abcdef"[digest[i] & 15];
  }
  return hex;
}

class BundleCacheTest : public EngineFixture {
 protected:
  // Members are built before this body runs, so cacheFolder has its value here. Setting the folder
  // does not create it on disk.
  BundleCacheTest() { BundleCache::SetFolder(cacheFolder); }
  // Runs before the base fixture and the temporary directory go away: bundles left loaded would
  // keep their names taken for the next test, and the cache would still point at a removed folder.
  ~BundleCacheTest() override {
    for (AssetBundle* bundle : AssetBundle::AllLoaded()) bundle->Unload(true);
    BundleCache::SetFolder({});
  }

  // The request, finished; frames run until it is, as the real I/O allows.
  std::shared_ptr<BundleRequest> Load(const std::string& url, const std::string& hash) {
    auto request = BundleCache::LoadFromCacheOrDownload(url, hash);
    // Holds for a kept copy as well as for a fetch, so callers can rely on the result arriving in
    // a later frame.
    EXPECT_FALSE(request->isDone()) << "a request finishes in a later frame";
    FramesUntil([&] { return request->isDone(); });
    return request;
  }
  // Failures come back as text, so a comparison with the expected greeting prints the request's
  // error instead of dereferencing a null bundle.
  static std::string Greeting(const BundleRequest& request) {
    if (!request.assetBundle()) return "(no bundle: " + request.error() + ")";
    // The cast gives null both for a missing asset and for one that is not text.
    auto asset = std::dynamic_pointer_cast<TextAsset>(request.assetBundle()->LoadAsset("greeting"));
    return asset ? asset->text() : "(no greeting)";
  }
  // Lists files at any depth, since copies lie in subfolders. The existence check comes first
  // because the iterator throws on a missing folder, and nothing creates it before the first copy
  // is kept.
  std::vector<std::string> KeptFiles() const {
    std::vector<std::string> kept;
    if (!fs::exists(cacheFolder)) return kept;
    for (auto& item : fs::recursive_directory_iterator(cacheFolder))
      if (item.is_regular_file()) kept.push_back(item.path().string());
    return kept;
  }

  // The order of these members matters: cacheFolder is made from dir, and hash from bundle.
  TempDir dir;
  const std::string cacheFolder = dir / "cache";
  const std::string bundle = BundleFile("ui/main.bundle3d", "hello");
  const std::string hash = Md5(bundle);
};

TEST_F(BundleCacheTest, FileUrlLoadsKeepsAndReusesTheCopy) {
  const std::string url = "file://" + dir.Write("site/ui/main.bundle3d", bundle);
  auto first = Load(url, hash);
  ASSERT_TRUE(first->assetBundle()) << first->error();
  EXPECT_EQ(first->url(), url);
  EXPECT_EQ(Greeting(*first), "hello");
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), first->assetBundle().get()) << "added to the loaded set";
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_EQ(dir.Read(fs::relative(KeptFiles()[0], dir.path()).string()), bundle);

  // Without this the second load would fail as a duplicate name, whatever the cache did.
  first->assetBundle()->Unload(true);
  fs::remove(dir / "site/ui/main.bundle3d");
  auto again = Load(url, hash);
  EXPECT_EQ(Greeting(*again), "hello") << "read from the kept copy, the source being gone";
}

TEST_F(BundleCacheTest, AWorkersWarningReachesTheClientThatAsked) {
  const std::string url = "file://" + dir.Write("site/ui/main.bundle3d", bundle);
  std::string damaged = bundle;
  damaged.back() ^= 1;
  // This is where the cache looks for its copy: a folder named by the MD5 of the URL, and in it a
  // file named by the content's hash. The damaged bytes are planted there before any request is
  // made.
  dir.Write("cache/" + Md5(url) + "/" + hash + ".bundle3d", damaged);
  testing_support::TestClient other;
  auto request = other.In([&] {
    BundleCache::SetFolder(cacheFolder);
    return BundleCache::LoadFromCacheOrDownload(url, hash);
  });
  // The request belongs to the other client, so that client's frames must run, not the fixture's.
  // The sleeps give file work real time, and 3000 rounds of 2 ms end the wait after some six
  // seconds if the request hangs.
  for (int frame = 0; frame < 3000 && !request->isDone(); ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    other.Frame();
  }
  EXPECT_EQ(Greeting(*request), "hello");
  const auto warnings = other.Messages(LogType::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].ends_with("does not have its hash; fetching it again")) << warnings[0];
  EXPECT_FALSE(LoggedContaining(LogType::Warning, "fetching it again")) << "it reached the test's own client";
  // Unloaded inside the client that loaded it, while that client still exists.
  other.In([&] { request->assetBundle()->Unload(true); });
}

TEST_F(BundleCacheTest, AndroidPackageEntryLoads) {
  const std::string package = dir / "game.apk";
  testing_support::WriteZip(package, {{"assets/ui/main.bundle3d", bundle}});
  // The part before "!" names the package on disk, the part after it the entry inside the zip.
  auto request = Load("jar:file://" + package + "!/assets/ui/main.bundle3d", hash);
  EXPECT_EQ(Greeting(*request), "hello");
}

class BundleCacheHttpTest : public BundleCacheTest {
 protected:
  BundleCacheHttpTest() {
    // The handler runs on a server thread, hence the atomic counter. It reads body at each
    // request, so a test can change what is served after the server has started.
    server.routes().Get("/ui/main.bundle3d", [this](const httplib::Request&, httplib::Response& response) {
      ++served;
      response.set_content(body, "application/octet-stream");
    });
    server.Start();
  }
  TestHttpServer server;
  std::atomic<int> served{0};
  std::string body = bundle;  // set before requests only
};

TEST_F(BundleCacheHttpTest, KeptCopyIsUsedWithoutFetching) {
  auto first = Load(server.Url("/ui/main.bundle3d"), hash);
  EXPECT_EQ(Greeting(*first), "hello");
  // Unload(false) frees the name too; the second load depends on it.
  first->assetBundle()->Unload(false);
  auto second = Load(server.Url("/ui/main.bundle3d"), hash);
  EXPECT_EQ(Greeting(*second), "hello");
  EXPECT_EQ(served, 1);
}

TEST_F(BundleCacheHttpTest, HashIsComparedWithoutRegardToCase) {
  std::string upper = hash;
  // The cast to unsigned char is needed because toupper is undefined for negative values. Digits
  // pass unchanged.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(Greeting(*Load(server.Url("/ui/main.bundle3d"), upper)), "hello");
}

TEST_F(BundleCacheHttpTest, HashMismatchFailsAndKeepsNothing) {
  // The server now sends a well-formed bundle, but the request still carries the hash of the
  // "hello" one, so only the hash check can refuse it.
  body = BundleFile("ui/main.bundle3d", "tampered");
  auto request = Load(server.Url("/ui/main.bundle3d"), hash);
  EXPECT_EQ(request->assetBundle(), nullptr);
  EXPECT_NE(request->error().find("hash mismatch"), std::string::npos) << request->error();
  EXPECT_NE(request->error().find(server.Url("/ui/main.bundle3d")), std::string::npos) << request->error();
  EXPECT_TRUE(KeptFiles().empty());
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), nullptr);
}

TEST_F(BundleCacheHttpTest, CorruptKeptCopyIsDiscardedAndFetchedAgain) {
  auto first = Load(server.Url("/ui/main.bundle3d"), hash);
  ASSERT_TRUE(first->assetBundle()) << first->error();
  first->assetBundle()->Unload(true);
  ASSERT_EQ(KeptFiles().size(), 1u);
  const std::string kept = KeptFiles()[0];
  // Same length, one byte changed: it still parses, only its hash tells.
  std::string damaged = bundle;
  damaged.back() ^= 1;
  dir.Write(fs::relative(kept, dir.path()).string(), damaged);

  auto second = Load(server.Url("/ui/main.bundle3d"), hash);
  EXPECT_EQ(Greeting(*second), "hello");
  // One fetch for the first load and one after the damaged copy was discarded.
  EXPECT_EQ(served, 2);
  EXPECT_TRUE(LoggedContaining(LogType::Warning, "fetching it again"));
  EXPECT_EQ(dir.Read(fs::relative(kept, dir.path()).string()), bundle) << "the fetched copy is kept again";
}

TEST_F(BundleCacheHttpTest, WithoutHashNothingIsCheckedOrKept) {
  body = BundleFile("ui/main.bundle3d", "any");
  auto request = Load(server.Url("/ui/main.bundle3d"), "");
  EXPECT_EQ(Greeting(*request), "any");
  EXPECT_TRUE(KeptFiles().empty());
}

TEST_F(BundleCacheHttpTest, WithoutFolderEveryRequestFetches) {
  BundleCache::SetFolder({});
  EXPECT_TRUE(BundleCache::ready());
  for (int i = 0; i < 2; ++i) {
    auto request = Load(server.Url("/ui/main.bundle3d"), hash);
    ASSERT_TRUE(request->assetBundle()) << request->error();
    // Both rounds load the same name, so each must release it for the next.
    request->assetBundle()->Unload(true);
  }
  EXPECT_EQ(served, 2);
  EXPECT_FALSE(fs::exists(cacheFolder));
}

TEST_F(BundleCacheHttpTest, ClearCacheEmptiesTheFolder) {
  auto first = Load(server.Url("/ui/main.bundle3d"), hash);
  first->assetBundle()->Unload(true);
  // A file the cache did not write, to show that clearing takes everything below the folder while
  // the folder itself stays.
  dir.Write("cache/stray/file", "x");
  ASSERT_FALSE(KeptFiles().empty());
  EXPECT_TRUE(BundleCache::ClearCache());
  EXPECT_TRUE(fs::is_directory(cacheFolder));
  EXPECT_TRUE(fs::is_empty(cacheFolder));
  EXPECT_EQ(Greeting(*Load(server.Url("/ui/main.bundle3d"), hash)), "hello");
  EXPECT_EQ(served, 2) << "fetched again after the clear";
}

TEST_F(BundleCacheHttpTest, NewVersionReplacesTheKeptOldOne) {
  auto first = Load(server.Url("/ui/main.bundle3d"), hash);
  first->assetBundle()->Unload(true);
  const auto old = KeptFiles();
  body = BundleFile("ui/main.bundle3d", "version two");
  // Same URL, new hash. If the old copy were not removed, two files would remain under that URL's
  // folder.
  auto second = Load(server.Url("/ui/main.bundle3d"), Md5(body));
  EXPECT_EQ(Greeting(*second), "version two");
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_NE(KeptFiles(), old);
}

TEST_F(BundleCacheHttpTest, SecondBundleOfALoadedNameFails) {
  auto first = Load(server.Url("/ui/main.bundle3d"), hash);
  ASSERT_TRUE(first->assetBundle()) << first->error();
  // URL and file name differ from the first bundle's; only the name stored inside is the same, and
  // that is enough to refuse it.
  const std::string other = "file://" + dir.Write("other.bundle3d", BundleFile("ui/main.bundle3d", "other"));
  auto second = Load(other, "");
  EXPECT_EQ(second->assetBundle(), nullptr);
  EXPECT_NE(second->error().find("\"ui/main.bundle3d\" is already loaded"), std::string::npos) << second->error();
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), first->assetBundle().get());
}

TEST_F(BundleCacheHttpTest, FailedFetchesSayWhy) {
  struct Case {
    std::string url;
    std::string hash;
    std::string error;
  };
  // The last case matters because the hash becomes part of the kept file's path: a value that is
  // not in MD5 form is refused before it can name a file outside the cache folder.
  const std::vector<Case> cases = {
      {server.Url("/missing.bundle3d"), hash, "HTTP status 404"},
      {"file://" + dir / "nothing.bundle3d", hash, "nothing.bundle3d"},
      {"file://" + dir.Write("garbage.bundle3d", "garbage"), "", "not a bundle"},
      {server.Url("/ui/main.bundle3d"), "../../etc", "not an MD5 hash"},
  };
  for (const Case& c : cases) {
    auto request = BundleCache::LoadFromCacheOrDownload(c.url, c.hash);
    FramesUntil([&] { return request->isDone(); });
    EXPECT_EQ(request->assetBundle(), nullptr) << c.url;
    EXPECT_NE(request->error().find(c.error), std::string::npos) << c.url << ": " << request->error();
  }
  EXPECT_TRUE(KeptFiles().empty());
}

TEST(BundleCacheFolder, ReadyWhenTheFolderIsUsable) {
  TempDir dir;
  BundleCache::SetFolder(dir / "made/on/demand/");
  EXPECT_EQ(BundleCache::folder(), dir / "made/on/demand");
  EXPECT_TRUE(BundleCache::ready());
  EXPECT_TRUE(fs::is_directory(dir / "made/on/demand"));
  // A regular file stands where a parent directory would have to be, so the folder cannot be made.
  BundleCache::SetFolder(dir.Write("a-file", "x") + "/cache");
  EXPECT_FALSE(BundleCache::ready());
  // Also leaves the cache without a folder for whatever runs next, as this test has no fixture to
  // reset it.
  BundleCache::SetFolder({});
  EXPECT_TRUE(BundleCache::ready()) << "without a folder nothing is kept, and requests may be made";
}

}  // namespace
