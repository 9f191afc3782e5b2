// What making an extracted patch durable costs, on one archive of 2,000
// small files (20 folders of 100, 64 B … 16 KiB): the files written beside
// and renamed without any flush, with an fsync of each file before its
// rename and of each folder touched, and with one syncfs(2) of the file
// system at the end; then the extraction as it runs. Each run starts from
// an emptied folder on a file system with nothing dirty (the emptying and a
// sync(2) are not timed), in the system's temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "patch/MyPackRes.h"
#include "patch/UPKExtra.h"

namespace {
namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;

struct File {
  std::string path;  // relative to the output folder
  std::string content;
};

// The files, and the same tree packed as a UPK archive, made once per run.
struct Corpus {
  std::string root, upk, out;
  std::vector<File> files;
  std::int64_t bytes = 0;

  static const Corpus& Get() {
    static Corpus corpus;
    return corpus;
  }

  Corpus() {
    engine::Log::SetConsoleEnabled(false);
    std::string pattern = (fs::temp_directory_path() / "holmfast-durabench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    upk = root + "/patch.upk";
    out = root + "/out";
    std::uint64_t state = 20240611;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return state >> 33;
    };
    for (int d = 0; d < kFolders; ++d)
      for (int f = 0; f < kFilesPerFolder; ++f) {
        const double scale = static_cast<double>(next() % 1000) / 1000.0;
        const auto size = static_cast<std::size_t>(64.0 * std::exp(scale * std::log(256.0)));
        std::string content(size, '\0');
        for (auto& c : content) c = static_cast<char>(next());
        files.push_back({"d" + std::to_string(d) + "/f" + std::to_string(f) + ".lua", std::move(content)});
        bytes += static_cast<std::int64_t>(size);
      }
    const std::string tree = root + "/tree";
    WriteTree(tree, Flush::None);
    Holmfast::MyPackRes::PackFolder(tree, upk, nullptr);
    fs::remove_all(tree);
  }
  ~Corpus() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  enum class Flush { None, FsyncEach, SyncfsOnce };

  // Each file beside its target, then renamed, as the extraction writes them.
  void WriteTree(const std::string& folder, Flush flush) const {
    fs::create_directories(folder);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    std::set<std::string> folders{folder};
    for (const auto& file : files) {
      const std::string target = folder + "/" + file.path;
      const std::string parent = fs::path(target).parent_path().string();
      if (folders.insert(parent).second) fs::create_directories(parent);
      const std::string temp = target + ".tmp-bench";
      const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const auto size = static_cast<ssize_t>(file.content.size());
      bool ok = fd >= 0 && ::write(fd, file.content.data(), file.content.size()) == size;
      if (flush == Flush::FsyncEach) ok = ok && ::fsync(fd) == 0;
      ok = fd >= 0 && ::close(fd) == 0 && ok;
      if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) throw std::runtime_error("cannot write " + target);
    }
    bool ok = folderFd >= 0;
    if (flush == Flush::FsyncEach) {
      // Every folder with a new entry: those holding files, the output folder, and its parent.
      folders.insert(fs::path(folder).parent_path().string());
      for (const auto& dir : folders) {
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        ok = fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0 && ok;
      }
    }
    if (flush == Flush::SyncfsOnce) ok = ok && ::syncfs(folderFd) == 0;
    if (folderFd >= 0) ::close(folderFd);
    if (!ok) throw std::runtime_error("cannot flush " + folder);
  }
};

void Emptied(const std::string& folder) {
  fs::remove_all(folder);
  ::sync();
}

void Counters(benchmark::State& state) {
  const auto& c = Corpus::Get();
  state.counters["files"] = benchmark::Counter(static_cast<double>(c.files.size()));
  state.SetBytesProcessed(state.iterations() * c.bytes);
}

void BM_WriteTree(benchmark::State& state, Corpus::Flush flush) {
  const auto& c = Corpus::Get();
  for (auto _ : state) {
    state.PauseTiming();
    Emptied(c.out);
    state.ResumeTiming();
    c.WriteTree(c.out, flush);
  }
  Counters(state);
}
BENCHMARK_CAPTURE(BM_WriteTree, no_flush, Corpus::Flush::None)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTree, fsync_each_file_and_folder, Corpus::Flush::FsyncEach)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteTree, syncfs_once, Corpus::Flush::SyncfsOnce)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UpkExtract(benchmark::State& state) {
  const auto& c = Corpus::Get();
  for (auto _ : state) {
    state.PauseTiming();
    Emptied(c.out);
    state.ResumeTiming();
    Holmfast::UPKExtra::ExtraUPK(c.upk, c.out, nullptr);
  }
  Counters(state);
}
BENCHMARK(BM_UpkExtract)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
