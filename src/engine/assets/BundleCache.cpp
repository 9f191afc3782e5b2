#include "engine/assets/BundleCache.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadPool.h"
#include "engine/io/Files.h"
#include "engine/io/Loader.h"
#include "engine/io/Md5.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct CacheFolder {
  std::string value;
};

std::string& cacheFolder() { return ClientContext::Current().Get<CacheFolder>().value; }

std::string_view TextOf(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

bool IsMd5(std::string_view hash) {
  return hash.size() == 32 && std::all_of(hash.begin(), hash.end(), [](unsigned char c) { return std::isxdigit(c); });
}

// One download: where it comes from, what it must hash to and where it is kept.
struct Download {
  std::string url;
  // Main thread: ends the request with the bundle, or with nothing and the reason.
  std::function<void(std::shared_ptr<AssetBundle>, std::string error)> finish;
  std::string hash;       // lower-case MD5, or empty: no check
  std::string cachePath;  // empty: not kept
  std::weak_ptr<MainThreadQueue> mainThread;
};

}  // namespace

// Steps of a request; each runs on the main thread or on a worker, as named.
// A worker's step runs in the client that asked, which ends after it.
class BundleDownload {
 public:
  // Main thread.
  static void Start(Download download) {
    if (download.cachePath.empty()) {
      Fetch(std::move(download));
      return;
    }
    ThreadPool::Shared().Submit([claim = ClientContext::Claim(), download = std::move(download)]() mutable {
      ClientContext::Scope in(claim.context());
      ReadCached(std::move(download));
    });
  }

 private:
  // Worker: the kept copy, when there is one whose bytes still have the hash.
  static void ReadCached(Download download) {
    auto bytes = files::ReadBytes(download.cachePath);
    if (!bytes) {
      Post(std::move(download), [](Download d) { Fetch(std::move(d)); });
      return;
    }
    std::string error = "the kept copy " + download.cachePath;
    std::shared_ptr<AssetBundle> bundle;
    if (Md5Hex(TextOf(*bytes)) != download.hash)
      error += " does not have its hash";
    else
      bundle = AssetBundle::FromBytes(*bytes, error);
    if (!bundle) {
      std::error_code ignored;
      fs::remove(download.cachePath, ignored);
      Log::Warning(error + "; fetching it again");
      Post(std::move(download), [](Download d) { Fetch(std::move(d)); });
      return;
    }
    Post(std::move(download), [bundle](Download d) { Done(d, bundle, {}); });
  }

  // Main thread: starts the load and looks at it once a frame until it is done.
  static void Fetch(Download download) {
    auto load = Loader::Load(download.url);
    Wait(std::move(download), std::move(load));
  }
  static void Wait(Download download, std::shared_ptr<LoadRequest> load) {
    if (!load->isDone()) {
      Post(std::move(download), [load](Download d) { Wait(std::move(d), load); });
      return;
    }
    if (!load->error().empty()) return Done(download, nullptr, load->error());
    if (load->responseCode() != 0 && (load->responseCode() < 200 || load->responseCode() >= 300))
      return Done(download, nullptr, "HTTP status " + std::to_string(load->responseCode()));
    ThreadPool::Shared().Submit(
        [claim = ClientContext::Claim(), download = std::move(download), load = std::move(load)]() mutable {
          ClientContext::Scope in(claim.context());
          Check(std::move(download), *load);
        });
  }

  // Worker: hash, parse and keep the fetched bytes.
  static void Check(Download download, const LoadRequest& load) {
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    if (!download.hash.empty()) {
      if (std::string actual = Md5Hex(TextOf(load.bytes())); actual != download.hash)
        error = "hash mismatch (expected " + download.hash + ", got " + actual + ")";
    }
    if (error.empty()) bundle = AssetBundle::FromBytes(load.bytes(), error);
    if (bundle && !download.cachePath.empty()) Keep(download.cachePath, load.bytes());
    Post(std::move(download), [bundle, error](Download d) { Done(d, bundle, error); });
  }

  // Worker: writes the copy and drops the copies of other versions of the same URL.
  static void Keep(const std::string& path, const Bytes& bytes) {
    try {
      files::CreateDirectories(files::FolderOf(path));
      files::WriteAtomic(path, TextOf(bytes));
    } catch (const std::exception& e) {
      Log::Warning("cannot keep the downloaded bundle " + path + ": " + e.what());
      return;
    }
    std::error_code error;
    for (auto& item : fs::directory_iterator(fs::path(path).parent_path(), error)) {
      std::error_code ignored;
      if (item.path().extension() == ".bundle3d" && item.path() != fs::path(path)) fs::remove(item.path(), ignored);
    }
  }

  static void Done(Download& download, std::shared_ptr<AssetBundle> bundle, std::string error) {
    download.finish(std::move(bundle), std::move(error));
  }

  template <class Step>
  static void Post(Download download, Step step) {
    auto queue = download.mainThread.lock();
    if (!queue) return;  // the engine is gone, and with it whoever waited
    queue->Post([download = std::move(download), step = std::move(step)]() mutable { step(std::move(download)); });
  }
};

void BundleCache::SetFolder(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  cacheFolder() = std::move(folder);
}

const std::string& BundleCache::folder() { return cacheFolder(); }

bool BundleCache::ready() {
  const std::string& folder = cacheFolder();
  if (folder.empty()) return true;
  try {
    files::CreateDirectories(folder);
  } catch (const std::exception&) {
    return false;
  }
  return files::DirectoryExists(folder) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::shared_ptr<BundleRequest> BundleCache::LoadFromCacheOrDownload(std::string url, std::string hash) {
  auto request = std::make_shared<BundleRequest>();
  request->url_ = std::move(url);
  std::transform(hash.begin(), hash.end(), hash.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!hash.empty() && !IsMd5(hash)) {
    request->error_ = request->url_ + ": \"" + hash + "\" is not an MD5 hash";
    request->Finish();
    return request;
  }
  auto finish = [request](std::shared_ptr<AssetBundle> bundle, std::string error) {
    if (bundle && !AssetBundle::AddLoaded(bundle, error)) bundle = nullptr;
    if (!bundle) request->error_ = request->url_ + ": " + error;
    request->bundle_ = std::move(bundle);
    request->Finish();
  };
  Download download{request->url_, std::move(finish), hash, {}, Engine::Current().mainThreadQueue()};
  // Kept by URL and hash: one folder per URL, one file per version of it.
  if (!hash.empty() && !cacheFolder().empty())
    download.cachePath = cacheFolder() + "/" + Md5Hex(request->url_) + "/" + hash + ".bundle3d";
  BundleDownload::Start(std::move(download));
  return request;
}

bool BundleCache::ClearCache() {
  const std::string& folder = cacheFolder();
  if (folder.empty() || !files::DirectoryExists(folder)) return true;
  bool cleared = true;
  std::error_code error;
  for (auto& item : fs::directory_iterator(folder, error)) {
    std::error_code removeError;
    fs::remove_all(item.path(), removeError);
    if (removeError) cleared = false;
  }
  return cleared && !error;
}

}  // namespace engine
