#pragma once
// Asynchronous loads by URL, as the engine's web loader offers them:
//   file:///abs/path            a file
//   jar:file:///pkg.apk!/assets/x  an entry of the Android package (a zip)
// The work runs on worker threads; the request is finished on the main
// thread at the start of a later frame, so a routine can co_await it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class LoadRequest : public AsyncOperation {
 public:
  explicit LoadRequest(std::string url) : url_(std::move(url)) {}

  const std::string& url() const { return url_; }
  // Empty when the load succeeded.
  const std::string& error() const { return error_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  friend class Loader;
  std::string url_;
  std::string error_;
  std::vector<std::uint8_t> bytes_;
};

class Loader {
 public:
  static std::shared_ptr<LoadRequest> Load(std::string url);

  // The file path of a file:// URL (without the scheme, one leading "/").
  static std::string FilePathOf(std::string_view fileUrl);
};

}  // namespace engine
