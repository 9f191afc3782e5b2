#pragma once
// The download queue for patch files: one HTTP(S) download at a time, in
// the order added, each written to its local file. Scripts announce a
// batch (its byte total `allbyes` and file count `downloadCount`), add a
// task per file and pick the current batch by `taskFlag`; they hear the
// batch's running byte total and the end of every file through the
// main-thread dispatcher.
//
// Completion states: 0 written, 1 download failed (no response, or an
// error status), 2 downloaded but the file could not be written.
//
// A download goes to a file beside its target and is renamed into place
// only once complete, so `_localPath` is always either the old file or
// the whole new one. Beside files a killed process left in the target's
// folder are removed when a download starts.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/reflect/Callable.h"
#include "host/Singleton.h"

namespace Holmfast {

class DownLoadMgr final : public MonoSingleton<DownLoadMgr> {
 public:
  static constexpr const char* FullTypeName = "Holmfast.DownLoadMgr";

  enum State : std::int32_t { Succeeded = 0, DownloadFailed = 1, WriteFailed = 2 };

  struct Task;
  // (task, fraction of 1) while the download runs.
  using ProgressFun = std::function<void(const Task&, float)>;
  // (state, message, task) once, when the download has ended.
  using CompleteFun = std::function<void(std::int32_t, const std::string&, const Task&)>;

  struct Task {
    std::string _flag;       // the batch the task belongs to
    std::string _url;        // http:// or https://
    std::string _localPath;  // its directory must exist
    std::int32_t _size = 0;  // expected bytes, for progress accounting only
    ProgressFun _progressFun;
    CompleteFun _completeFun;
  };

  // The batch state, shared by scripts and every task of a client.
  struct Batch {
    std::string taskFlag;
    float m_update_all_bytes = 0;  // written by scripts as allbyes
    std::int32_t m_DownloadCnt = 0;  // written by scripts as downloadCount
    float m_update_cur_bytes = 0;
    float m_Last_bytes = 0;
  };
  // The current client's batch.
  static Batch& batch();

  static void set_allbyes(float bytes) { batch().m_update_all_bytes = bytes; }
  static void set_downloadCount(std::int32_t count) { batch().m_DownloadCnt = count; }

  // Scripts: adds a task to the current component. doingFun(current, total)
  // hears the batch's byte counts; endFun(state, message, remaining, url)
  // each end. Refused (logged) unless allbyes and downloadCount are set.
  static void AddTask(const std::string& flag, const std::string& url_path, const std::string& local_path,
                      std::int32_t size, engine::CallablePtr doingFun, engine::CallablePtr endFun);
  static void stopAllTask();

  // Code: appends the task and starts it if nothing is running.
  void AddTask(const std::string& flag, const std::string& url, const std::string& localPath, std::int32_t size,
               ProgressFun progressFun, CompleteFun completeFun);
  // Drops the queue and resets every counter. A running download goes on
  // and still reports its end.
  void StopAllTask();

  // Downloads go on across scene changes.
  void Init() override;

  const std::deque<Task>& queuedTasks() const { return m_taskSet; }
  bool working() const { return m_bWorking; }

 private:
  void StartNextTask();
  engine::Routine DownLoad(Task task);

  std::deque<Task> m_taskSet;
  bool m_bWorking = false;
};

}  // namespace Holmfast
