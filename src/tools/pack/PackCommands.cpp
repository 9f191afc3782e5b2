/*
 * Carries out archive jobs for a command line: packing, listing and extracting UPK archives,
 * compressing and decompressing LZMA files, zipping and unzipping patch folders, and writing a
 * resource index. The functions check their paths first, call the library that does the work, and
 * turn the failures they catch into PackError with a message fit to print. Progress travels as a
 * fraction from 0 to 1 through a callback, which ProgressBar can draw on a terminal. The patch
 * jobs run as engine routines ticked here, and leave their results in ZipInterface's static task
 * list, which must be read after the run.
 */
#include "tools/pack/PackCommands.h"

#include <fmt/format.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/OriginalResInfo.h"
#include "patch/UPKExtra.h"
#include "patch/ZipInterface.h"

namespace Holmfast::pack {
namespace {
namespace fs = std::filesystem;

// The error_code overload keeps status from throwing, so a path that cannot be examined also ends
// as a PackError. Links are followed: a link to a folder passes.
void RequireFolder(const std::string& path, std::string_view why = {}) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  std::string suffix = why.empty() ? "" : fmt::format(" ({})", why);
  if (!fs::exists(status)) throw PackError(path + ": no such folder" + suffix);
  if (!fs::is_directory(status)) throw PackError(path + ": not a folder" + suffix);
}

void RequireFile(const std::string& path, std::string_view why = {}) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  std::string suffix = why.empty() ? "" : fmt::format(" ({})", why);
  if (!fs::exists(status)) throw PackError(path + ": no such file" + suffix);
  if (!fs::is_regular_file(status)) throw PackError(path + ": not a file" + suffix);
}

// A size that cannot be read comes back as 0, so a missing file shows as empty in a summary
// instead of ending the command.
std::int64_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::int64_t>(size);
}

// 50 of 200 gives 0.25, and 300 of 200 is held at 1. A total of zero or less counts as finished,
// which also avoids dividing by zero for empty input.
double Fraction(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 1.0;
  return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

void Report(const Progress& progress, double fraction) {
  if (progress) progress(fraction);
}

// The codec's messages all begin so; after our own "not a valid LZMA file" it only stutters.
std::string WithoutLzmaPrefix(std::string text) {
  constexpr std::string_view prefix = "LZMA: ";
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return text;
}

// Extraction reports its table pass through SetProgress (running total,
// entry size) and its data pass through SetProgressPercent (total, written);
// only the data pass measures work done.
class DataPassProgress final : public CodeProgress {
 public:
  // The callback holds a reference to progress, so the caller's object must outlive this one.
  explicit DataPassProgress(const Progress& progress)
      : CodeProgress("extract", 2, [&progress](const std::string&, int, std::int64_t total, std::int64_t written) {
          Report(progress, Fraction(written, total));
        }) {}
  void SetProgress(std::int64_t, std::int64_t) override {}
};

// Adds up the sizes recorded in the table, while archiveBytes is the size of the archive on disk,
// 0 if that cannot be read.
UpkSummary Summarize(const std::vector<OneFileInfor>& table, const std::string& archive) {
  UpkSummary summary;
  summary.files = table.size();
  for (const auto& entry : table) summary.bytes += entry.m_Size;
  summary.archiveBytes = SizeOf(archive);
  return summary;
}

// The file check comes first so that a missing archive is reported as missing, not as an invalid
// one.
std::vector<OneFileInfor> CheckedTable(const std::string& archive) {
  RequireFile(archive);
  try {
    return UPKExtra::ReadTable(archive);
  } catch (const UpkError& e) {
    throw PackError(archive + ": not a valid UPK archive: " + e.what());
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
}

// Has no behaviour of its own; RunRoutine needs a component to start its routine on.
struct Host final : engine::Component {};

// The watcher's own sum: a failed task counts as done.
double ZipFraction() {
  if (ZipInterface::m_allPro <= 0) return 1.0;
  double sum = 0;
  for (const auto& [key, task] : ZipInterface::m_TreadList)
    sum += task->_state == ZipInterface::kFailed ? 2.0 : task->_proValue1.load() + task->_proValue2.load();
  // A task is worth up to 2, one for each of its two values. With m_allPro at 4, one failed task
  // (2.0) and one at 1.0 + 0.5 give 3.5 / 8, about 0.44.
  return std::clamp(sum / (2.0 * ZipInterface::m_allPro), 0.0, 1.0);
}

// Stops at one character so that "/" stays the root instead of becoming an empty path.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

// ---- progress bar ----

std::string RenderProgressBar(std::string_view label, double fraction, int width) {
  // clamp lets NaN through, and converting NaN to int is undefined, so it is replaced first.
  if (std::isnan(fraction)) fraction = 0;
  fraction = std::clamp(fraction, 0.0, 1.0);
  // Rounded down, so 0.999 still reads 99% and 100% appears only at the very end.
  const int percent = static_cast<int>(std::floor(fraction * 100));
  std::string number = fmt::format("{:3d}%", percent);
  constexpr int kMinCells = 10;
  // label + " [" + cells + "] " + number
  int cells = width - static_cast<int>(label.size()) - 4 - static_cast<int>(number.size());
  std::string head = std::string(label) + " [";
  // With "decompress" and a width of 20, 20 - 10 - 4 - 4 leaves 2 cells, too few to read, so the
  // label is dropped and the bar gets 20 - 3 - 4 = 13. The 3 stands for "[" and "] ".
  if (label.empty() || cells < kMinCells) {
    head = "[";
    cells = width - 3 - static_cast<int>(number.size());
  }
  // With no room for even one cell only the number remains, and nothing at all when that would not
  // fit either.
  if (cells < 1) return width >= static_cast<int>(number.size()) ? number : std::string();
  // The fraction is at most 1, so filled never exceeds cells and the count of dashes below cannot
  // go negative.
  const int filled = static_cast<int>(std::floor(fraction * cells));
  return head + std::string(filled, '#') + std::string(cells - filled, '-') + "] " + number;
}

// A null stream makes a silent bar: Update and Finish then print nothing.
ProgressBar::ProgressBar(std::ostream* out, std::string label, int width)
    : out_(out), label_(std::move(label)), width_(width) {}

// Ends the line even when an exception unwinds past the bar, so an error message starts on a line
// of its own.
ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(double fraction) {
  if (!out_) return;
  std::string line = RenderProgressBar(label_, fraction, width_);
  std::lock_guard lock(mutex_);
  // Updates after Finish are ignored. Many small steps render the same text, and skipping those
  // spares the terminal needless writes.
  if (finished_ || line == last_) return;
  *out_ << '\r' << line << std::flush;
  last_ = std::move(line);
}

// May be called repeatedly, as the destructor does after an explicit call: the flag lets the
// newline out once, and only if a bar was drawn.
void ProgressBar::Finish() {
  std::lock_guard lock(mutex_);
  if (out_ && !finished_ && !last_.empty()) *out_ << '\n' << std::flush;
  finished_ = true;
}

// The returned callback points at this bar, which must outlive it.
Progress ProgressBar::AsProgress() {
  return [this](double fraction) { Update(fraction); };
}

std::unique_ptr<ProgressBar> ProgressBar::OnStderr(std::string label) {
  // When stderr is redirected to a file or pipe the bar gets no stream, keeping carriage returns
  // out of the output.
  if (!::isatty(STDERR_FILENO)) return std::make_unique<ProgressBar>(nullptr, std::move(label));
  winsize size{};
  // Falls back to 80 columns when the terminal does not tell its size or reports zero.
  int columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  // One column short of the edge, so the terminal never wraps the line.
  return std::make_unique<ProgressBar>(&std::cerr, std::move(label), columns - 1);
}

// ---- engine log ----

ErrorLog::ErrorLog() {
  listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view message) {
    if (type < engine::LogType::Error) return;  // what a failure said, not the news before it
    std::lock_guard lock(mutex_);
    // A repeated message is kept once, at the place where it first appeared.
    if (std::find(lines_.begin(), lines_.end(), message) == lines_.end()) lines_.emplace_back(message);
  });
}

// The listener holds this pointer, so it must be removed before the members it writes to are gone.
ErrorLog::~ErrorLog() { engine::Log::RemoveListener(listener_); }

std::vector<std::string> ErrorLog::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// Gives the collected messages one to a line, or the fallback when nothing was logged.
std::string ErrorLog::Joined(std::string_view fallback) const {
  std::lock_guard lock(mutex_);
  if (lines_.empty()) return std::string(fallback);
  std::string out;
  for (const auto& line : lines_) out += (out.empty() ? "" : "\n") + line;
  return out;
}

// ---- UPK archives ----

UpkSummary UpkPack(const std::string& folder, const std::string& archive, const Progress& progress) {
  RequireFolder(folder);
  CodeProgress sink("pack", 1, [&progress](const std::string&, int, std::int64_t total, std::int64_t written) {
    Report(progress, Fraction(written, total));
  });
  try {
    MyPackRes::PackFolder(folder, archive, &sink);
  } catch (const UpkError& e) {
    throw PackError(folder + ": cannot pack: " + e.what());
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
  // The last callback may have stopped short of the total, so completion is reported explicitly.
  Report(progress, 1.0);
  // Reads the table back from the finished archive, so the summary describes what was written and
  // an unreadable result fails here.
  return Summarize(CheckedTable(archive), archive);
}

UpkSummary UpkExtract(const std::string& archive, const std::string& outdir, const Progress& progress) {
  // Read before extraction starts, so an archive with a bad table is refused before ExtraUPK is
  // called.
  auto table = CheckedTable(archive);
  DataPassProgress sink(progress);
  try {
    UPKExtra::ExtraUPK(archive, outdir, &sink);
  } catch (const UpkError& e) {
    throw PackError(archive + ": not a valid UPK archive: " + e.what());
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
  Report(progress, 1.0);
  return Summarize(table, archive);
}

std::vector<OneFileInfor> UpkList(const std::string& archive) { return CheckedTable(archive); }

// The widths are minimums: a longer number shifts its row but is not cut. An empty table gives the
// heading and "0 files, 0 bytes".
std::string FormatListing(const std::vector<OneFileInfor>& entries) {
  std::string out = fmt::format("{:>6} {:>11} {:>11}  {}\n", "id", "start", "size", "path");
  std::int64_t bytes = 0;
  for (const auto& e : entries) {
    out += fmt::format("{:>6} {:>11} {:>11}  {}\n", e.m_id, e.m_StartPos, e.m_Size, e.m_Path);
    bytes += e.m_Size;
  }
  out += fmt::format("{} {}, {} bytes\n", entries.size(), entries.size() == 1 ? "file" : "files", bytes);
  return out;
}

// ---- LZMA files ----

LzmaSummary LzmaCompress(const std::string& in, const std::string& out, const Progress& progress) {
  RequireFile(in);
  const std::int64_t size = SizeOf(in);
  // Measured by input consumed, because the compressed size is not known until the end.
  CodeProgress sink("compress", 2, [&](const std::string&, int, std::int64_t consumed, std::int64_t) {
    Report(progress, Fraction(consumed, size));
  });
  LzmaSummary summary;
  try {
    summary.inBytes = LZMAHelper::CompressFile(in, out, &sink);
  } catch (const LzmaError& e) {
    throw PackError(in + ": cannot compress: " + WithoutLzmaPrefix(e.what()));
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
  Report(progress, 1.0);
  summary.outBytes = SizeOf(out);
  return summary;
}

LzmaSummary LzmaDecompress(const std::string& in, const std::string& out, const Progress& progress) {
  RequireFile(in);
  const std::int64_t size = SizeOf(in);
  // Fractions of the recorded length; of the input for a stream of unknown length.
  std::int64_t length = -1;
  // This look at the header serves only the progress display. If the file cannot be opened, length
  // stays -1 and DecompressFile is left to deal with it.
  if (std::FILE* file = std::fopen(in.c_str(), "rb")) {
    std::uint8_t bytes[lzma_form::kHeaderSize];
    const auto header = LzmaHeader::Parse({bytes, std::fread(bytes, 1, sizeof bytes, file)});
    // A recorded length too large for a signed 64-bit number turns negative here, so progress
    // falls back to the input consumed.
    if (header && header->knownLength()) length = static_cast<std::int64_t>(*header->knownLength());
    std::fclose(file);
  }
  CodeProgress sink("decompress", 1, [&](const std::string&, int, std::int64_t consumed, std::int64_t produced) {
    // With a recorded length of 1000, 250 bytes produced give 0.25. Otherwise the input without
    // its header is the total; if nothing follows the header, Fraction returns 1.
    Report(progress, length >= 0 ? Fraction(produced, length)
                                 : Fraction(consumed, size - static_cast<std::int64_t>(lzma_form::kHeaderSize)));
  });
  try {
    LZMAHelper::DecompressFile(in, out, &sink);
  } catch (const LzmaError& e) {
    throw PackError(in + ": not a valid LZMA file: " + WithoutLzmaPrefix(e.what()));
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
  Report(progress, 1.0);
  return {size, SizeOf(out)};
}

// ---- patch archives ----

std::int64_t RunRoutine(engine::Routine routine, int framesPerSecond, const std::function<void()>& eachFrame) {
  using Clock = std::chrono::steady_clock;
  engine::Engine engine;  // real clock
  auto* host = engine::GameObject::Create("holmfast-pack")->AddComponent<Host>();
  host->StartRoutine(std::move(routine));
  // 60 frames per second gives 16,666,666 ns; zero or a negative rate means unpaced.
  const auto period = framesPerSecond > 0 ? std::chrono::nanoseconds(1'000'000'000 / framesPerSecond)
                                          : std::chrono::nanoseconds(0);
  std::int64_t frames = 0;
  auto next = Clock::now();
  // Runs until the engine has no routines left, so one that never ends keeps this call from
  // returning.
  while (engine.routineCount() > 0) {
    if (period.count() > 0) {
      // The deadline moves by whole periods rather than from the time of waking, so small
      // oversleeps do not add up.
      next += period;
      if (auto now = Clock::now(); next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // behind: do not try to catch up
    } else if (frames > 0) {
      // Unpaced, but the routines only watch the archive workers: a frame
      // a millisecond leaves the cores to them instead of spinning one.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.Tick();
    ++frames;
    // Called on this thread between ticks, after the routines have had their turn for the frame.
    if (eachFrame) eachFrame();
  }
  return frames;
}

std::vector<PatchArchive> PatchZip(const std::string& packagePathIn, const Progress& progress, int framesPerSecond) {
  const std::string packagePath = WithoutTrailingSlashes(packagePathIn);
  RequireFolder(packagePath);
  RequireFolder(packagePath + "/patch", "each folder in it becomes one archive");
  // Must exist before the routine runs, since it collects only what is logged during its lifetime.
  ErrorLog errors;
  RunRoutine(ZipInterface::StartZip(packagePath), framesPerSecond, [&] { Report(progress, ZipFraction()); });

  std::string failures;
  for (const auto& [key, task] : ZipInterface::m_TreadList)
    if (task->_state == ZipInterface::kFailed) failures += (failures.empty() ? "" : "\n") + task->_error;
  // The tasks' own errors come first. An error logged without any failed task still fails the
  // command below.
  if (!failures.empty()) throw PackError(failures);
  if (!errors.Lines().empty()) throw PackError(errors.Joined({}));

  std::vector<PatchArchive> archives;
  const std::string destination = packagePath + "/patch_upk/";
  for (const auto& [key, task] : ZipInterface::m_TreadList) {
    PatchArchive archive;
    archive.name = fs::path(key).filename().string();
    archive.upkBytes = task->_upkSize;
    archive.upklBytes = SizeOf(destination + archive.name + ".upkl");
    archives.push_back(std::move(archive));
  }
  return archives;
}

UnzipSummary PatchUnzip(const std::string& packageRoot, const std::string& dataDir, const Progress& progress,
                        int framesPerSecond) {
  std::string url;
  // Anything with a scheme is used as given; only a local folder can be checked beforehand.
  if (packageRoot.find("://") != std::string::npos) {
    url = packageRoot;
  } else {
    RequireFolder(packageRoot);
    RequireFile(WithoutTrailingSlashes(packageRoot) + "/upkInfo.cfg", "the list of archives to unpack");
    url = "file://" + fs::absolute(packageRoot).lexically_normal().generic_string();
  }
  if (!url.ends_with('/')) url += '/';
  const std::string data = WithoutTrailingSlashes(dataDir);

  ErrorLog errors;
  bool completed = false, success = false;
  double elapsed = 0;
  UnzipSummary summary;
  // The callbacks write to locals by reference, which is sound because RunRoutine returns only
  // once no routines are left.
  summary.frames = RunRoutine(ZipInterface::StartUnzip(
                                  {url, data}, [&](float fraction) { Report(progress, fraction); },
                                  [&](bool ok, double milliseconds) {
                                    completed = true;
                                    success = ok;
                                    elapsed = milliseconds;
                                  }),
                              framesPerSecond);
  // The routine can end without calling back, which is told apart from a reported failure. Logged
  // errors take precedence over either fallback text.
  if (!completed) throw PackError(errors.Joined("unpacking ended without completing"));
  if (!success) throw PackError(errors.Joined("unpacking failed"));
  summary.archives = ZipInterface::m_TreadList.size();
  summary.elapsedMilliseconds = elapsed;
  return summary;
}

// ---- original resource index ----

std::vector<std::string> ResourcePaths(const std::string& root) {
  RequireFolder(root);
  std::vector<std::string> paths;
  try {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path& path = it->path();
      if (path.filename().string().starts_with('.')) {
        // Skipping the entry alone would still walk into the hidden folder, so its recursion is
        // cancelled too.
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || path.extension() == ".meta") continue;
      // For root "res", the file "res/ui/a.png" becomes buildPath followed by "/ui/a.png".
      paths.push_back(OriginalResInfo::buildPath + "/" + path.lexically_relative(root).generic_string());
    }
  } catch (const std::system_error& e) {
    throw PackError(e.what());
  }
  // Directory iteration has no specified order; sorting gives the same list for the same files.
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::size_t ResInfoBuild(const std::string& root, const std::string& out) {
  auto paths = ResourcePaths(root);
  // Checked one by one first, to name the file rather than its resource path.
  const std::string folder = WithoutTrailingSlashes(root);
  for (const auto& path : paths) {
    try {
      OriginalResInfo::MakeInfo(path);
    } catch (const ResInfoError&) {
      // Swaps the buildPath prefix back for the real folder; the remainder still starts with its
      // slash, which is why folder must not end in one.
      throw PackError(folder + path.substr(OriginalResInfo::buildPath.size()) +
                      ": a resource needs an extension (its bundle is named after it without one)");
    }
  }
  OriginalResInfo index;
  try {
    index.Format(paths);
  } catch (const ResInfoError& e) {
    throw PackError(root + ": " + e.what());
  }
  ErrorLog errors;
  // Save reports failure by its return value, so the reason is taken from the log, with a general
  // message if nothing was logged.
  if (!index.Save(out)) throw PackError(errors.Joined(out + ": cannot write the index"));
  return index.resList().size();
}

}  // namespace Holmfast::pack
