/*
 * Reads the bytes behind a URL on a pool worker and passes them to the main thread. Load submits
 * ReadUrl, which picks the archive or plain file branch by prefix and returns either bytes or an
 * error text. That Result moves into the shared request inside a job posted to the main thread's
 * queue, so the worker reads nothing of the request but its URL, which stays fixed after
 * construction.
 */
#include "engine/Loader.h"

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/ThreadPool.h"
#include "engine/ZipArchive.h"

namespace engine {
namespace {

constexpr std::string_view kFile = "file://";
constexpr std::string_view kJar = "jar:file://";

struct Result {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

Result ReadUrl(const std::string& url) {
  Result result;
  std::string_view view = url;
  if (view.starts_with(kJar)) {
    auto bang = view.find("!/");
    if (bang == std::string_view::npos) {
      result.error = url + ": a jar URL needs \"!/\" between the archive and the entry";
      return result;
    }
    std::string archive = Loader::FilePathOf(std::string("file://").append(view.substr(kJar.size(), bang - kJar.size())));
    std::string entry(view.substr(bang + 2));
    if (auto data = ZipArchive::ReadEntry(archive, entry, result.error)) result.bytes = std::move(*data);
    return result;
  }
  if (view.starts_with(kFile)) {
    std::string path = Loader::FilePathOf(view);
    if (files::DirectoryExists(path)) {
      result.error = path + ": is a directory";
      return result;
    }
    if (auto data = files::ReadText(path, result.error)) result.bytes.assign(data->begin(), data->end());
    return result;
  }
  result.error = url + ": unsupported URL";
  return result;
}

}  // namespace

std::string Loader::FilePathOf(std::string_view fileUrl) {
  if (fileUrl.starts_with(kFile)) fileUrl.remove_prefix(kFile.size());
  // "file:////a" and "file:///a" both name /a.
  while (fileUrl.size() > 1 && fileUrl[0] == '/' && fileUrl[1] == '/') fileUrl.remove_prefix(1);
  return std::string(fileUrl);
}

std::shared_ptr<LoadRequest> Loader::Load(std::string url) {
  auto request = std::make_shared<LoadRequest>(std::move(url));
  // Held weakly so that a slow read does not keep the queue alive; if it is gone by then, the
  // result is dropped.
  std::weak_ptr<MainThreadQueue> mainThread = Engine::Current().mainThreadQueue();
  ThreadPool::Shared().Submit([mainThread, request] {
    Result result = ReadUrl(request->url());
    auto queue = mainThread.lock();
    if (!queue) return;
    // Hand over on the main thread, where the routine waiting on it runs.
    queue->Post([request, result = std::move(result)]() mutable {
      // Bytes and error are set before Finish, so whoever it wakes finds them in place.
      request->bytes_ = std::move(result.bytes);
      request->error_ = std::move(result.error);
      request->Finish();
    });
  });
  return request;
}

}  // namespace engine
