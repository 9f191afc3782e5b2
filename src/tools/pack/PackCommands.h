#pragma once
// The archive commands of holmfast-pack without their command line: UPK
// archives, LZMA files, patch archives with "upkInfo.cfg", and the original
// resource index. Every command checks its input first and throws PackError
// with a text meant for the user ("<path>: no such file", "<path>: not a
// valid UPK archive: ..."); the tool prints it and exits non-zero.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"
#include "patch/UpkFormat.h"

namespace Holmfast::pack {

class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fraction of the work done, 0…1. Commands call it on their own thread.
using Progress = std::function<void(double fraction)>;

// ---- progress bar ----

// One line `width` columns wide: "label [#####-----]  42%". The label
// (ASCII) is dropped when it leaves fewer than 10 cells for the bar; with no
// room for a bar either, only the percentage is left (or nothing). A fraction outside 0…1 (or
// NaN) is clamped; the percentage is rounded down, so 100% means done.
std::string RenderProgressBar(std::string_view label, double fraction, int width);

// A bar redrawn in place ("\r" and the line) on a terminal. It redraws only
// when the line would change, so a caller may report per 1 KiB chunk.
// Without an output it draws nothing. Safe to update from any thread.
class ProgressBar {
 public:
  ProgressBar(std::ostream* out, std::string label, int width = 80);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(double fraction);
  // Ends the line, if anything was drawn; later updates draw nothing.
  void Finish();
  // A Progress that updates this bar (which must outlive it).
  Progress AsProgress();

  // A bar on stderr, as wide as the terminal, when stderr is a terminal;
  // otherwise one that draws nothing.
  static std::unique_ptr<ProgressBar> OnStderr(std::string label);

 private:
  std::mutex mutex_;
  std::ostream* out_;
  std::string label_;
  int width_;
  std::string last_;
  bool finished_ = false;
};

// ---- engine log ----

// Collects the engine log's error, exception and assert lines while alive,
// from any thread, each distinct text once and in order: the routines log a
// failed worker's error at every frame.
class ErrorLog {
 public:
  ErrorLog();
  ~ErrorLog();
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  std::vector<std::string> Lines() const;
  // The lines joined by "\n"; `fallback` when there are none.
  std::string Joined(std::string_view fallback) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  int listener_ = 0;
};

// ---- UPK archives ----

struct UpkSummary {
  std::size_t files = 0;
  std::int64_t bytes = 0;         // of the files
  std::int64_t archiveBytes = 0;  // of the archive
};

// Packs FOLDER into ARCHIVE (what MyPackRes::PackFolder does).
UpkSummary UpkPack(const std::string& folder, const std::string& archive, const Progress& progress = {});
// Extracts ARCHIVE below OUTDIR. The table is checked whole first, so a
// damaged archive is refused before anything is written.
UpkSummary UpkExtract(const std::string& archive, const std::string& outdir, const Progress& progress = {});
// The checked table of ARCHIVE.
std::vector<OneFileInfor> UpkList(const std::string& archive);
// A table "id start size path", one entry a line, then "<n> files, <bytes> bytes".
std::string FormatListing(const std::vector<OneFileInfor>& entries);

// ---- LZMA files ----

struct LzmaSummary {
  std::int64_t inBytes = 0;
  std::int64_t outBytes = 0;
};

// IN into the compressed form of ".upkl" files (LZMAHelper::CompressFile).
LzmaSummary LzmaCompress(const std::string& in, const std::string& out, const Progress& progress = {});
// A file in that form (or one of `xz --format=lzma`) back into its bytes.
LzmaSummary LzmaDecompress(const std::string& in, const std::string& out, const Progress& progress = {});

// ---- patch archives ----

// Starts `routine` on a host object of a fresh engine with a real clock and
// ticks frames, `framesPerSecond` of them a second (0 or less: as fast as it
// can), until no routine is left; `eachFrame` runs after every frame. No
// other engine may exist meanwhile. Returns the number of frames.
std::int64_t RunRoutine(engine::Routine routine, int framesPerSecond, const std::function<void()>& eachFrame = {});

struct PatchArchive {
  std::string name;  // the folder's name; the archive is "<name>.upkl"
  std::int64_t upkBytes = 0;
  std::int64_t upklBytes = 0;
};

// What ZipInterface::StartZip does for PACKAGE_PATH: every folder below
// "<packagePath>/patch" into "<packagePath>/patch_upk/<name>.upkl", listed
// in "<packagePath>/patch_upk/upkInfo.cfg". Fails naming every folder that
// did not pack; the others are packed.
std::vector<PatchArchive> PatchZip(const std::string& packagePath, const Progress& progress = {},
                                   int framesPerSecond = 60);

struct UnzipSummary {
  std::size_t archives = 0;
  double elapsedMilliseconds = 0;  // as the routine reports it
  std::int64_t frames = 0;
};

// What ZipInterface::StartUnzip does in the client: the archives listed in
// "upkInfo.cfg" of PACKAGE_ROOT (a folder, or a URL the engine loader takes,
// ending in "/") unpacked into "<dataDir>/base/<name>". Fails when the
// routine reports failure, with the errors it logged.
UnzipSummary PatchUnzip(const std::string& packageRoot, const std::string& dataDir, const Progress& progress = {},
                        int framesPerSecond = 60);

// ---- original resource index ----

// The resource paths ("Assets/ResForPackage/<path>") of every file below
// ROOT (the project's resource folder), in byte order of the path. Engine
// metadata (".meta") and hidden files and folders (".name") are no resources.
std::vector<std::string> ResourcePaths(const std::string& root);
// Builds the index of those paths and saves it to OUT ("resinfo.gra").
// Returns the number of entries.
std::size_t ResInfoBuild(const std::string& root, const std::string& out);

}  // namespace Holmfast::pack
