#include "patch/ZipInterface.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Loader.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/UPKExtra.h"

namespace Holmfast {
namespace {
namespace fs = std::filesystem;
using engine::Log;

// The final segment of a path or URL, without its extension.
std::string NameOf(const std::string& key, bool dropExtension) {
  // Without a slash, npos + 1 wraps to 0 and the whole key is the name.
  std::string name = key.substr(key.find_last_of('/') + 1);
  // Cuts at the last dot only, so "ui.main.upkl" gives "ui.main"; ".upkl" gives an empty name,
  // which UnzipWorker rejects.
  if (auto dot = name.rfind('.'); dropExtension && dot != std::string::npos) name.erase(dot);
  return name;
}

// A total of zero or less counts as complete, which avoids a division by zero. The division runs
// in double because a float cannot hold large byte counts exactly. Example: 50 of 200 gives 0.25.
float Fraction(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 1.0f;
  return std::clamp(static_cast<float>(static_cast<double>(done) / static_cast<double>(total)), 0.0f, 1.0f);
}

// A client's run: its tasks and how many were launched. It ends after the
// workers, which claim the client.
struct ZipBatch {
  ZipInterface::TaskList::Table tasks;
  float launched = 0;
};

ZipBatch& Batch() { return engine::ClientContext::Current().Get<ZipBatch>(); }

// Deletes old content with the folder, so results of an earlier run cannot mix with new ones.
// Filesystem failures throw, and both routines catch them.
void EmptyFolder(const std::string& path) {
  if (fs::exists(path)) fs::remove_all(path);
  fs::create_directories(path);
}

// Runs a worker's phases, turning any failure into the failed state.
template <class Work>
void RunTask(const std::string& key, ZipInterface::ThreadTask& task, Work&& work) {
  // An exception that left a thread's function would end the whole process, so both handlers
  // together must catch everything.
  try {
    work();
    task._state.store(ZipInterface::kFinished, std::memory_order_release);
    return;
  } catch (const std::exception& e) {
    task._error = key + ": " + e.what();
  } catch (...) {
    task._error = key + ": unknown error";
  }
  Log::Error(task._error);
  // Stored after _error is complete: the release store here pairs with the acquire load in
  // PollTasks, so a poll that sees kFailed can read the text without a lock.
  task._state.store(ZipInterface::kFailed, std::memory_order_release);
}

// The batch's one flush of what its workers extracted, made by the last
// worker to succeed before it reports: one syncfs instead of one per
// archive, each of which would also flush the other workers' scratch files.
// A failed worker never counts down, and the batch then reports failure
// unflushed.
class BatchFlush {
 public:
  BatchFlush(const std::string& base, std::size_t workers) : left_(workers) { sync_.Open(base); }
  void WorkerSucceeded() {
    if (left_.fetch_sub(1, std::memory_order_acq_rel) == 1) sync_.Sync();
  }

 private:
  engine::files::FileSystemSync sync_;
  std::atomic<std::size_t> left_;
};

void UnzipWorker(std::string key, std::shared_ptr<ZipInterface::ThreadTask> task, std::string unZipUpks,
                 std::string base, std::shared_ptr<BatchFlush> flush) {
  RunTask(key, *task, [&] {
    const std::string name = NameOf(key, true);
    // The name becomes a folder below base: "..." names "..", which would
    // extract into the data folder itself.
    if (name.empty() || name == "." || name == "..")
      throw UpkError("upkInfo.cfg lists \"" + NameOf(key, false) + "\", which names no archive folder");
    const std::string upk = unZipUpks + "/" + name + ".upk";
    auto& bytes = task->_upklBytes;
    // Fractions of the output when the header says how long it is, else of the input.
    std::int64_t length = -1;
    if (const auto header = LzmaHeader::Parse(bytes); header && header->knownLength())
      length = static_cast<std::int64_t>(*header->knownLength());
    const auto compressed = static_cast<std::int64_t>(bytes.size());
    task->_pro1 = CodeProgress(key, 1, [&task = *task, length, compressed](const std::string&, int, std::int64_t in,
                                                                          std::int64_t out) {
      task._proValue1 = length >= 0 ? Fraction(out, length) : Fraction(in, compressed);
    });
    // A scratch file, removed once the batch is done: a flush to the disk would be wasted.
    LZMAHelper::DecompressToFile(bytes, upk, &task->_pro1, nullptr);
    std::vector<std::uint8_t>().swap(bytes);
    task->_proValue1 = 1.0f;

    task->_pro2 = CodeProgress(key, 2, [&task = *task](const std::string&, int, std::int64_t first, std::int64_t second) {
      task._proValue2 = Fraction(second, first);
    });
    UPKExtra::ExtraUPK(upk, base + "/" + name, &task->_pro2, UPKExtra::Flush::ByCaller);
    task->_proValue2 = 1.0f;
    std::error_code ignored;  // the folder goes at the end in any case
    fs::remove(upk, ignored);  // before the flush, which would write it to the disk for nothing
    flush->WorkerSucceeded();
  });
}

// Keeps dots in the folder name: "ui.v2" becomes "ui.v2.upkl", and UnzipWorker, dropping one
// extension, gets "ui.v2" back.
void ZipWorker(std::string key, std::shared_ptr<ZipInterface::ThreadTask> task, std::string destination) {
  RunTask(key, *task, [&] {
    const std::string name = NameOf(key, false);
    const std::string upk = destination + "/" + name + ".upk";
    task->_pro1 = CodeProgress(key, 1, [&task = *task](const std::string&, int, std::int64_t fileSize,
                                                       std::int64_t processSize) {
      task._proValue1 = Fraction(processSize, fileSize);
    });
    MyPackRes::PackFolder(key, upk, &task->_pro1);
    task->_proValue1 = 1.0f;

    // Must be set before compression starts, because the callback below divides by it.
    task->_upkSize = static_cast<std::int64_t>(fs::file_size(upk));
    task->_pro2 = CodeProgress(key, 2, [&task = *task](const std::string&, int, std::int64_t in, std::int64_t) {
      task._proValue2 = Fraction(in, task._upkSize);
    });
    task->_upkSize = LZMAHelper::CompressFile(upk, destination + "/" + name + ".upkl", &task->_pro2);
    task->_proValue2 = 1.0f;
  });
}

// One frame's view of the batch. The sum adds up floats, which is why AllDone compares it with a
// small tolerance.
struct Poll {
  float sum = 0;
  bool running = false;
  bool failed = false;
};

// A failed task counts as done, and its error is logged at every poll.
Poll PollTasks() {
  Poll poll;
  for (auto& [key, task] : Batch().tasks) {
    int state = task->_state.load(std::memory_order_acquire);
    if (state == ZipInterface::kFailed) {
      poll.sum += 2;
      poll.failed = true;
      Log::Error(task->_error);
      continue;
    }
    poll.running = poll.running || state == ZipInterface::kRunning;
    poll.sum += task->_proValue1.load() + task->_proValue2.load();
  }
  return poll;
}

// The fractions of an archive's extraction can read 1 before its data is
// written, so the batch is done only when no worker runs any more.
bool AllDone(const Poll& poll) { return poll.sum + 0.00001f >= 2 * Batch().launched && !poll.running; }

void JoinAll() {
  for (auto& [key, task] : Batch().tasks)
    if (task->_thread.joinable()) task->_thread.join();
}

// Waits for the workers of an earlier run, then forgets it.
void ResetTasks() {
  JoinAll();
  Batch().tasks.clear();
  Batch().launched = 0;
}

template <class Worker, class... Args>
void Launch(const std::string& key, const std::shared_ptr<ZipInterface::ThreadTask>& task, Worker worker,
            Args... args) {
  Batch().launched += 1;
  task->_state = ZipInterface::kRunning;
  try {
    // The worker logs in the client that started it; the client ends after it.
    task->_thread = std::thread([claim = engine::ClientContext::Claim(), worker, key, task, args...] {
      engine::ClientContext::Scope in(claim.context());
      worker(key, task, args...);
    });
  } catch (const std::exception& e) {
    task->_error = key + ": cannot start a worker: " + e.what();
    task->_state = ZipInterface::kFailed;
  }
}

}  // namespace

ZipInterface::ThreadTask::~ThreadTask() {
  if (!_thread.joinable()) return;
  // The worker may drop the last shared_ptr itself, and a thread cannot join itself, so it
  // detaches.
  if (_thread.get_id() == std::this_thread::get_id())
    _thread.detach();
  else
    _thread.join();
}

const ZipInterface::TaskList::Table& ZipInterface::TaskList::table() const { return Batch().tasks; }

ZipInterface::TaskCount::operator float() const { return Batch().launched; }

engine::Routine ZipInterface::StartUnzip(UnzipPlaces places, ProgressFunc proFunc, CompleteFunc completeFunc) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](UnzipPlaces places, ProgressFunc proFunc,
                                     CompleteFunc completeFunc) -> engine::Routine {
    ResetTasks();
    ZipBatch& batch = Batch();
    const double start = GetTime();
    auto fail = [&completeFunc](const std::string& error) {
      Log::Error(error);
      if (completeFunc) completeFunc(false, 0);
    };
    co_await engine::NextFrame{};

    const std::string cfgUrl = places.packageRootUrl + "upkInfo.cfg";
    Log::Info("upkInfoCfgPath=" + cfgUrl);
    auto cfg = engine::Loader::Load(cfgUrl);
    co_await cfg;
    if (!cfg->error().empty()) {
      fail(cfg->error());
      co_return;
    }
    // Every load is started at once (each takes a frame at least), and they are taken in list order.
    std::vector<std::pair<std::string, std::shared_ptr<engine::LoadRequest>>> loads;
    for (const auto& name : ParseUpkInfo(cfg->text())) {
      const std::string address = places.packageRootUrl + name;
      Log::Info("strlist=" + address);
      loads.emplace_back(address, engine::Loader::Load(address));
    }
    for (auto& [address, archive] : loads) {
      co_await archive;
      if (!archive->error().empty()) {
        fail(archive->error());
        co_return;
      }
      auto task = std::make_shared<ThreadTask>();
      task->_upklBytes = archive->bytes();
      batch.tasks[address] = std::move(task);
    }

    Log::Debug(fmt::format("m_TreadList cout={}", batch.tasks.size()));
    const std::string unZipUpks = places.dataFolder + "/unZipUpks";
    const std::string base = places.dataFolder + "/base";
    std::shared_ptr<BatchFlush> flush;
    try {
      EmptyFolder(unZipUpks);
      EmptyFolder(base);
      flush = std::make_shared<BatchFlush>(base, batch.tasks.size());
    } catch (const std::exception& e) {
      batch.tasks.clear();
      fail(e.what());
      co_return;
    }
    for (auto& [key, task] : batch.tasks) Launch(key, task, UnzipWorker, unZipUpks, base, flush);

    Poll poll;
    for (;;) {
      poll = PollTasks();
      // With nothing to unpack the batch is complete at once.
      if (proFunc) proFunc(batch.launched > 0 ? poll.sum / (2 * batch.launched) : 1.0f);
      if (AllDone(poll)) break;
      co_await engine::NextFrame{};
    }
    JoinAll();
    Log::Debug(fmt::format("耗時：{}", GetTime() - start));
    co_await engine::NextFrame{};

    std::error_code ec;
    fs::remove_all(unZipUpks, ec);
    if (ec) Log::Error("cannot remove " + unZipUpks + ": " + ec.message());
    if (completeFunc) completeFunc(!poll.failed, GetTime() - start);
  };
  return routine(std::move(places), std::move(proFunc), std::move(completeFunc));
}

engine::Routine ZipInterface::StartZip(std::string packagePath) {
  // The body is a lambda (see engine/core/Routine.h).
  static constexpr auto routine = [](std::string packagePath) -> engine::Routine {
    ResetTasks();
    ZipBatch& batch = Batch();
    const std::string source = packagePath + "/patch";
    const std::string destination = packagePath + "/patch_upk";
    std::vector<std::string> folders;
    try {
      EmptyFolder(destination);
      for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_directory()) folders.push_back(entry.path().filename().string());
    } catch (const std::exception& e) {
      Log::Error(e.what());
      co_return;
    }
    std::sort(folders.begin(), folders.end());

    std::string list;
    for (const auto& folder : folders) {
      std::string key = source + "/" + folder;
      std::replace(key.begin(), key.end(), '\\', '/');
      auto task = std::make_shared<ThreadTask>();
      batch.tasks[key] = task;
      Launch(key, task, ZipWorker, destination);
      list += key.substr(source.size()) + ".upkl\n";
    }
    try {
      engine::files::WriteAtomic(destination + "/upkInfo.cfg", list);
    } catch (const std::exception& e) {
      Log::Error(e.what());
    }

    for (;;) {
      Poll poll = PollTasks();
      Log::Info(fmt::format("当前进度:{}/{}", poll.sum, 2 * batch.launched));
      if (AllDone(poll)) break;
      co_await engine::NextFrame{};
    }
    JoinAll();
    co_await engine::WaitRealtime(1.0);

    for (const auto& [key, task] : batch.tasks) {
      std::error_code ec;
      fs::remove(destination + "/" + NameOf(key, false) + ".upk", ec);
    }
  };
  return routine(std::move(packagePath));
}

std::optional<std::vector<std::uint8_t>> ZipInterface::CompressBytes(std::span<const std::uint8_t> rawData,
                                                                     CodeProgress* progress) {
  try {
    return LZMAHelper::Compress(rawData, progress);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ZipInterface::DecompressBytes(std::span<const std::uint8_t> rawData,
                                                                       CodeProgress* progress) {
  try {
    return LZMAHelper::Decompress(rawData, progress);
  } catch (const std::exception& e) {
    Log::Error(e.what());
  }
  return std::nullopt;
}

double ZipInterface::GetTime() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Example: "/ui.upkl", a Windows line end, then "/map.upkl" gives "ui.upkl" and "map.upkl".
std::vector<std::string> ZipInterface::ParseUpkInfo(std::string_view text) {
  std::vector<std::string> names;
  std::size_t begin = 0;
  while (begin < text.size()) {
    // The last line may lack a line end: npos is cut to the text's size, and begin then passes the
    // end and stops the loop.
    std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string line(text.substr(begin, end - begin));
    begin = end + 1;
    if (line.ends_with('\r')) line.pop_back();
    std::erase(line, '/');
    if (!line.empty()) names.push_back(std::move(line));
  }
  return names;
}

}  // namespace Holmfast
