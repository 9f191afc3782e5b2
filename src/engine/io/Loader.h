#pragma once
// Asynchronous loads by URL, as the engine's web loader offers them:
//   file:///abs/path               a file
//   jar:file:///pkg.apk!/assets/x  an entry of the Android package (a zip)
//   http://host/x, https://host/x  a GET through the HttpClient
// The work runs off the main thread; the request is finished on the main
// thread at the start of a later frame, so a routine can co_await it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class LoadRequest : public AsyncOperation {
 public:
  // With a `filePath`, a web request writes the body to that file instead of
  // keeping it in bytes().
  explicit LoadRequest(std::string url, std::string filePath = {})
      : url_(std::move(url)), filePath_(std::move(filePath)) {}

  const std::string& url() const { return url_; }
  const std::string& filePath() const { return filePath_; }
  // Empty when the load succeeded. A web request that got a response has no
  // error whatever its status: look at responseCode() for that.
  const std::string& error() const { return error_; }
  // The HTTP status of a web request; 0 for files and for failures that got
  // no response.
  long responseCode() const { return responseCode_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

  // Readable on any thread while the load runs. The total is -1 until known
  // (a web response without a length never has one).
  std::uint64_t downloadedBytes() const { return downloaded_.load(std::memory_order_relaxed); }
  std::int64_t totalBytes() const { return total_.load(std::memory_order_relaxed); }
  // Main thread: the received fraction of the total, 0 while the total is
  // unknown, 1 once done.
  float downloadProgress() const;

  // Main thread: ends the load as failed with the error "aborted" (at a frame
  // boundary, like every finish). Does nothing once done.
  void Abort();
  bool abortRequested() const { return abortRequested_.load(std::memory_order_relaxed); }

 protected:
  // Lets the work stop early; the finish still comes through Complete.
  virtual void OnAbort() {}
  // Any thread: progress of the running load.
  void SetProgress(std::uint64_t downloaded, std::int64_t total) {
    downloaded_.store(downloaded, std::memory_order_relaxed);
    total_.store(total, std::memory_order_relaxed);
  }
  // Main thread: stores the result and finishes. After Abort the result is
  // replaced by the failure "aborted", whatever the work delivered.
  void Complete(std::vector<std::uint8_t> bytes, std::string error, long responseCode);

 private:
  friend class Loader;
  std::string url_;
  std::string filePath_;
  std::string error_;
  long responseCode_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::atomic<std::uint64_t> downloaded_{0};
  std::atomic<std::int64_t> total_{-1};
  std::atomic<bool> abortRequested_{false};
};

class Loader {
 public:
  // Main thread (an Engine must exist): starts the load of `url`.
  static std::shared_ptr<LoadRequest> Load(std::string url);

  // The file path of a file:// URL (without the scheme, one leading "/").
  static std::string FilePathOf(std::string_view fileUrl);
};

}  // namespace engine
