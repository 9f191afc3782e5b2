#pragma once
// The cached bundle download: a bundle fetched by URL through the Loader and
// kept in a cache folder under its URL and hash, so a later request for the
// same URL and hash reads the kept copy instead of fetching again. A fetched
// bundle whose bytes do not have the expected hash (the MD5 of the file, as
// the manifest lists it) fails and is not kept. A bundle that loads is added
// to the loaded set (AssetBundle::AddLoaded).
#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Routine.h"

namespace engine {

class BundleRequest : public AsyncOperation {
 public:
  const std::string& url() const { return url_; }
  // Set once done: the bundle, or nullptr with error() telling why.
  const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
  const std::string& error() const { return error_; }

 private:
  friend class BundleCache;
  std::string url_;
  std::shared_ptr<AssetBundle> bundle_;
  std::string error_;
};

class BundleCache {
 public:
  // Where downloaded bundles are kept; set by the start-up before the first
  // request. Without a folder nothing is kept and every request fetches.
  static void SetFolder(std::string folder);
  static const std::string& folder();
  // Requests may be made (the folder is usable).
  static bool ready();
  // Main thread (an Engine must exist). `hash` empty: no check, not kept.
  static std::shared_ptr<BundleRequest> LoadFromCacheOrDownload(std::string url, std::string hash);
  // Removes every kept bundle; false when the folder could not be emptied.
  static bool ClearCache();
};

}  // namespace engine
