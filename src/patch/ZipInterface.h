#pragma once
// Patch archives on worker threads: StartZip packs each folder below the
// package's "/patch" into a UPK archive compressed to "/patch_upk/<name>.upkl"
// and lists them in "upkInfo.cfg"; StartUnzip reads that list from the
// package, and on one thread per archive decompresses it into "unZipUpks"
// and extracts it into "base/<name>" of the data directory. Both are
// routines the caller starts on a component of its own:
//
//   runner->StartRoutine(ZipInterface::StartUnzip(places, onProgress, onDone));
//
// Each client has one task table, so one of the two runs at a time in a
// client; a new start first waits for the workers of the client's earlier,
// abandoned run to end. A worker runs in the client that started it, and
// the client ends after its workers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Routine.h"
#include "patch/CodeProgress.h"

namespace Holmfast {

class ZipInterface {
 public:
  using ProgressFunc = std::function<void(float fraction)>;
  using CompleteFunc = std::function<void(bool success, double elapsedMilliseconds)>;

  static constexpr int kFinished = 0;
  static constexpr int kRunning = 1;
  static constexpr int kFailed = 2;

  // One archive or folder in work. The worker writes the fractions, the
  // state and the error; the watching routine reads them once per frame.
  struct ThreadTask {
    ThreadTask() = default;
    ThreadTask(const ThreadTask&) = delete;
    ThreadTask& operator=(const ThreadTask&) = delete;
    ~ThreadTask();  // waits for the worker

    std::thread _thread;
    std::atomic<int> _state{kRunning};
    std::string _error;  // set before _state turns kFailed
    CodeProgress _pro1, _pro2;
    std::atomic<float> _proValue1{0}, _proValue2{0};
    std::int64_t _upkSize = 0;
    std::vector<std::uint8_t> _upklBytes;  // freed once decompressed
  };

  // Where unpacking reads and writes.
  struct UnzipPlaces {
    // URL of the package root, ending in "/": GlobalPath::GetPlatFormPath("", false).
    std::string packageRootUrl;
    // Folder of the data directory: GlobalPath::GetLocalPlatFormPath(""). The
    // routine uses its "/unZipUpks" and "/base".
    std::string dataFolder;
  };

  // Unpacks every archive "upkInfo.cfg" lists. proFunc(fraction) runs once
  // per frame while workers run; completeFunc(success, elapsed ms) once at
  // the end: false with 0 when the list or an archive cannot be loaded
  // ("base" then untouched), false with the elapsed time when a worker
  // failed, true otherwise. It is never called before every worker ended.
  static engine::Routine StartUnzip(UnzipPlaces places, ProgressFunc proFunc = {}, CompleteFunc completeFunc = {});

  // Packs every folder below packagePath + "/patch" (the caller passes
  // Util.PackagePath). Outcome per folder: m_TreadList's states and the log.
  static engine::Routine StartZip(std::string packagePath);

  // Compressed form of Lzma.h; absent, with the reason logged as an error, on failure.
  static std::optional<std::vector<std::uint8_t>> CompressBytes(std::span<const std::uint8_t> rawData,
                                                                CodeProgress* progress = nullptr);
  static std::optional<std::vector<std::uint8_t>> DecompressBytes(std::span<const std::uint8_t> rawData,
                                                                  CodeProgress* progress = nullptr);

  // Milliseconds since 1970-01-01 00:00 UTC.
  static double GetTime();

  // File names in the package root listed by "upkInfo.cfg": one per
  // non-empty line, every "/" removed (and a Windows line end dropped).
  static std::vector<std::string> ParseUpkInfo(std::string_view text);

  // The current client's tasks as the watcher and tools read them: key
  // (folder path when packing, archive URL when unpacking) -> task, filled
  // before any worker starts; main thread only.
  struct TaskList {
    using Table = std::map<std::string, std::shared_ptr<ThreadTask>>;
    const Table& table() const;
    Table::const_iterator begin() const { return table().begin(); }
    Table::const_iterator end() const { return table().end(); }
    std::size_t size() const { return table().size(); }
    const std::shared_ptr<ThreadTask>& at(const std::string& key) const { return table().at(key); }
  };
  static constexpr TaskList m_TreadList{};
  // The number of the current client's tasks.
  struct TaskCount {
    operator float() const;
  };
  static constexpr TaskCount m_allPro{};
};

}  // namespace Holmfast
