/*
 * Turns a URL into a LoadRequest. Web URLs go to the shared HttpClient; other URLs are read by
 * ReadUrl on a pool thread, and the Result is posted to the main thread queue. There Complete
 * stores it and finishes the request, so for these loads the unguarded result fields are written
 * on the main thread, while progress and the abort flag are atomics.
 */
#include "engine/io/Loader.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/Trace.h"
#include "engine/io/Files.h"
#include "engine/io/HttpClient.h"
#include "engine/io/ZipArchive.h"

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

float LoadRequest::downloadProgress() const {
  if (isDone()) return 1.0f;
  std::int64_t total = totalBytes();
  // Covers the unknown total (-1) and an empty body (0), which must not become a divisor.
  if (total <= 0) return 0.0f;
  // The two counts are read one after the other; a fraction past 1 is only that.
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes()) / static_cast<double>(total)));
}

void LoadRequest::Abort() {
  // The exchange lets just the first call reach OnAbort, even when several come before the finish.
  if (isDone() || abortRequested_.exchange(true)) return;
  OnAbort();
}

void LoadRequest::Complete(std::vector<std::uint8_t> bytes, std::string error, long responseCode) {
  // An abort can come after the work has ended but before its posted completion runs; testing here
  // lets it still win.
  if (abortRequested()) {
    bytes.clear();
    error = "aborted";
    responseCode = 0;
  }
  bytes_ = std::move(bytes);
  error_ = std::move(error);
  responseCode_ = responseCode;
  Finish();
}

std::string Loader::FilePathOf(std::string_view fileUrl) {
  if (fileUrl.starts_with(kFile)) fileUrl.remove_prefix(kFile.size());
  // "file:////a" and "file:///a" both name /a.
  while (fileUrl.size() > 1 && fileUrl[0] == '/' && fileUrl[1] == '/') fileUrl.remove_prefix(1);
  return std::string(fileUrl);
}

std::shared_ptr<LoadRequest> Loader::Load(std::string url) {
  if (HttpClient::IsWebUrl(url)) return HttpClient::Shared().Get(std::move(url));
  auto request = std::make_shared<LoadRequest>(std::move(url));
  // Held weakly, since a load may outlast the engine; its result is then dropped.
  std::weak_ptr<MainThreadQueue> mainThread = Engine::Current().mainThreadQueue();
  ThreadPool::Shared().Submit([mainThread, request] {
    Result result;
    {
      TraceSpan span("load", "io", request->url());
      result = ReadUrl(request->url());
    }
    auto queue = mainThread.lock();
    if (!queue) return;
    // Hand over on the main thread, where the routine waiting on it runs.
    queue->Post([request, result = std::move(result)]() mutable {
      // Taken before Complete, whose argument moves the bytes out.
      auto size = static_cast<std::int64_t>(result.bytes.size());
      request->SetProgress(result.bytes.size(), size);
      request->Complete(std::move(result.bytes), std::move(result.error), 0);
    });
  });
  return request;
}

}  // namespace engine
