#include "patch/DownLoadMgr.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/HttpClient.h"
#include "engine/reflect/Variant.h"
#include "host/ThreadMgr.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;

// Owns the running request and its partial file, which is beside the
// target and unique (a download left running by StopAllTask may share its
// target with a new one): when the routine ends without moving the file
// into place (failure, abandoned batch, component destroyed), the request
// is stopped and the partial file removed.
struct PartialDownload {
  std::string path;
  std::shared_ptr<engine::LoadRequest> request;

  ~PartialDownload() {
    if (request && !request->isDone()) request->Abort();
    if (!path.empty()) {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  }
  void MovedIntoPlace() { path.clear(); }
};

// Scripts see byte counts as 32-bit integers, truncated toward zero.
std::int32_t ToInt32(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

void CallScript(const engine::CallablePtr& function, std::vector<engine::Variant> args) {
  if (function && function->IsAlive()) function->Call(args);
}

}  // namespace

DownLoadMgr::Batch& DownLoadMgr::batch() { return engine::ClientContext::Current().Get<Batch>(); }

void DownLoadMgr::AddTask(const std::string& flag, const std::string& url_path, const std::string& local_path,
                          std::int32_t size, engine::CallablePtr doingFun, engine::CallablePtr endFun) {
  if (batch().m_update_all_bytes == 0 || batch().m_DownloadCnt == 0) {
    engine::Log::Error("down load task error! please check params!");
    return;
  }
  // Both callbacks reach the scripts through the dispatcher, in the order
  // the downloads report.
  auto progress = [doingFun](const Task& task, float fraction) {
    ThreadMgr::QueueMainThread([doingFun, fraction, size = task._size] {
      Batch& b = batch();
      float bytes = fraction * static_cast<float>(size);
      b.m_update_cur_bytes += bytes - b.m_Last_bytes;
      b.m_Last_bytes = bytes;
      if (b.m_update_cur_bytes > b.m_update_all_bytes) b.m_update_cur_bytes = b.m_update_all_bytes;
      CallScript(doingFun, {ToInt32(b.m_update_cur_bytes), ToInt32(b.m_update_all_bytes)});
    });
  };
  auto complete = [endFun](std::int32_t state, const std::string& message, const Task& task) {
    ThreadMgr::QueueMainThread([endFun, state, message, url = task._url] {
      Batch& b = batch();
      b.m_DownloadCnt -= 1;
      b.m_Last_bytes = 0;
      // A failed file ends the batch.
      if (state != Succeeded) stopAllTask();
      CallScript(endFun, {state, message, b.m_DownloadCnt, url});
    });
  };
  instance()->AddTask(flag, url_path, local_path, size, std::move(progress), std::move(complete));
}

void DownLoadMgr::stopAllTask() { instance()->StopAllTask(); }

void DownLoadMgr::AddTask(const std::string& flag, const std::string& url, const std::string& localPath,
                          std::int32_t size, ProgressFun progressFun, CompleteFun completeFun) {
  m_taskSet.push_back(Task{flag, url, localPath, size, std::move(progressFun), std::move(completeFun)});
  if (!m_bWorking) StartNextTask();
}

void DownLoadMgr::Init() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

void DownLoadMgr::StopAllTask() {
  m_taskSet.clear();
  m_bWorking = false;
  Batch& b = batch();
  b.m_Last_bytes = 0;
  b.m_DownloadCnt = 0;
  b.m_update_cur_bytes = 0;
  b.m_update_all_bytes = 0;
}

void DownLoadMgr::StartNextTask() {
  if (m_bWorking || m_taskSet.empty()) return;
  m_bWorking = true;
  // Taken off the queue before it starts, since starting runs its first
  // step at once and that may already change the queue.
  Task task = std::move(m_taskSet.front());
  m_taskSet.pop_front();
  StartRoutine(DownLoad(std::move(task)));
}

engine::Routine DownLoadMgr::DownLoad(Task task) {
  // A download cut short by a kill leaves its partial file for good; the
  // next download into the folder removes it.
  engine::files::RemoveStaleBesideFiles(engine::files::FolderOf(task._localPath), false);
  PartialDownload part{engine::files::BesidePath(task._localPath, engine::files::BesideKind::Download), nullptr};
  part.request = engine::HttpClient::Shared().Get(task._url, part.path);

  while (!part.request->isDone()) {
    if (batch().taskFlag == task._flag && task._progressFun)
      engine::RunGuarded([&] { task._progressFun(task, part.request->downloadProgress()); });
    co_await engine::NextFrame{};
  }

  // The batch was abandoned: nothing is reported and the queue stays still
  // until scripts call StopAllTask.
  if (batch().taskFlag != task._flag) co_return;

  std::int32_t state = Succeeded;
  std::string message;
  std::string error = part.request->error();
  if (error.empty() && part.request->responseCode() >= 400)
    error = "The remote server returned an error: (" + std::to_string(part.request->responseCode()) + ").";

  if (!error.empty() && error.starts_with(part.path + ":")) {
    // The request could not write its file: the download itself was fine.
    state = WriteFailed;
    message = task._localPath + error.substr(part.path.size());
  } else if (!error.empty()) {
    engine::Log::Error("down load faild, url=" + task._url + ", error=" + error);
    state = DownloadFailed;
  } else {
    std::error_code ec;
    fs::rename(part.path, task._localPath, ec);
    if (ec) {
      state = WriteFailed;
      message = task._localPath + ": " + ec.message();
    } else {
      part.MovedIntoPlace();
    }
  }
  part.request.reset();

  if (task._completeFun) engine::RunGuarded([&] { task._completeFun(state, message, task); });
  m_bWorking = false;
  StartNextTask();
}

}  // namespace Holmfast
