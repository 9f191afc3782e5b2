// The pack tool's archive work against the usual tools, side by side on one
// corpus made once per run: LZMA against `xz --format=lzma` with the same
// encoder settings, UPK packing and extraction against tar, and the client's
// parallel patch unpacking against xz and tar, all 16 archives at once.
// The peers run as processes on temp files, so every figure is wall time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "patch/UPKExtra.h"
#include "patch/UtilMd5.h"
#include "tools/pack/PackCommands.h"

namespace {
namespace fs = std::filesystem;
namespace pack = Holmfast::pack;

// Our encoder's settings, spelled for xz.
constexpr const char* kXzLzma = "xz --format=lzma --lzma1=lc=3,lp=0,pb=2,dict=4MiB,nice=32,mf=bt4";
constexpr int kTreeFolders = 16;
constexpr int kTreeSubfolders = 8;
constexpr int kFilesPerSubfolder = 40;           // 16 × 8 × 40 = 5,120 files
constexpr int kPatchArchives = kTreeFolders;     // one patch archive per top folder
// 2 MiB, half the 4 MiB dictionary given to xz, so matches can reach back over the whole blob.
constexpr std::size_t kBlobSize = 2u << 20;

// A fixed generator, so every run measures the same bytes.
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // The step is odd and the sum wraps at 64 bits, so the state takes every 64-bit value before
    // it repeats, whatever the seed.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must not be 0, which would divide by zero.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
  // is at least 0 and always below 1.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

 private:
  std::uint64_t state_;
};

// Chooses both the generator that fills a file and its extension. A new kind needs a case in
// Content and in ExtensionOf, and a share in PickKind.
enum class Kind { Script, Config, Mesh, Image };

// Script-like text: identifiers from a small syllable set, as game code repeats its names.
void AppendScript(SplitMix& r, std::string& out, std::size_t size) {
  static const char* syllables[] = {"ka", "ro", "mi", "ten", "sha", "lo", "vek", "ur", "dan", "po", "zi", "gal"};
  auto id = [&] {
    std::string s;
    // Two to four syllables, the count drawn once before the loop. The 12 has to match the length
    // of the syllable table, or the index runs past it or leaves entries unused.
    for (std::uint32_t i = 0, n = 2 + r.Below(3); i < n; ++i) s += syllables[r.Below(12)];
    return s;
  };
  // The length is tested before each line, so the text may overshoot by part of a line; Content
  // cuts it back.
  while (out.size() < size) {
    switch (r.Below(5)) {
      case 0: out += "local " + id() + " = " + id() + "." + id() + "(" + std::to_string(r.Below(1000)) + ", \"" + id() + "\")\n"; break;
      case 1: out += "function " + id() + ":" + id() + "(" + id() + ", " + id() + ")\n"; break;
      case 2: out += "  if self." + id() + " == " + std::to_string(r.Below(64)) + " then return " + id() + " end\n"; break;
      case 3: out += "  " + id() + "[" + std::to_string(r.Below(16)) + "] = networkmgr.OnSocket\n"; break;
      // Below(5) gives 0 to 4, so this branch takes the value 4, about one line in five.
      default: out += "end\n"; break;
    }
  }
}

void AppendConfig(SplitMix& r, std::string& out, std::size_t size) {
  while (out.size() < size)
    out += "{\"id\":" + std::to_string(r.Below(100000)) + ",\"name\":\"item_" + std::to_string(r.Below(500)) +
           "\",\"price\":" + std::to_string(r.Below(9999)) + ",\"stack\":" + std::to_string(1 + r.Below(99)) + "},\n";
}

// Vertex data: smooth float positions with low-bit noise, then 16-bit indices.
void AppendMesh(SplitMix& r, std::string& out, std::size_t size) {
  // Each pass adds 18 bytes: 12 of position, then 6 of indices, so the two alternate through the
  // data. Vertices lie in rows of 64: i = 65 gives x = 0.125 and z = 0.125 plus noise below
  // 0.000256.
  for (std::uint32_t i = 0; out.size() < size; ++i) {
    float v[3] = {static_cast<float>(i % 64) * 0.125f, std::sin(static_cast<float>(i) * 0.05f) * 4.0f,
                  static_cast<float>(i / 64) * 0.125f + static_cast<float>(r.Below(256)) * 1e-6f};
    out.append(reinterpret_cast<const char*>(v), sizeof v);
    // The next vertex and the one a row below. The largest piece asked for is under 128 KiB, about
    // 7,280 vertices, so i + 64 stays well inside 16 bits.
    std::uint16_t index[3] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(i + 1),
                              static_cast<std::uint16_t>(i + 64)};
    out.append(reinterpret_cast<const char*>(index), sizeof index);
  }
}

// Already-compressed content (textures, audio): noise to the coder.
void AppendImage(SplitMix& r, std::string& out, std::size_t size) {
  // Grows by 8 bytes a time: a size of 100 takes 13 words, 104 bytes, before the cut in Content.
  while (out.size() < size) {
    std::uint64_t word = r.Next();
    out.append(reinterpret_cast<const char*>(&word), sizeof word);
  }
}

std::string Content(SplitMix& r, Kind kind, std::size_t size) {
  std::string out;
  // The spare 256 bytes hold the last record's overshoot, so the string does not reallocate while
  // it is filled.
  out.reserve(size + 256);
  switch (kind) {
    case Kind::Script: AppendScript(r, out, size); break;
    case Kind::Config: AppendConfig(r, out, size); break;
    case Kind::Mesh: AppendMesh(r, out, size); break;
    case Kind::Image: AppendImage(r, out, size); break;
  }
  // Only ever shortens, since each generator stops at or past the size. The cut may fall in the
  // middle of a line or a vertex, which does not matter to a coder.
  out.resize(size);
  return out;
}

// 45% scripts, 15% configuration, 25% meshes, 15% images.
Kind PickKind(SplitMix& r) {
  // n runs from 0 to 99, so each bound is a running total: 45, then 45 + 15 = 60, then 60 + 25 =
  // 85, with the last 15 values left for images.
  std::uint32_t n = r.Below(100);
  return n < 45 ? Kind::Script : n < 60 ? Kind::Config : n < 85 ? Kind::Mesh : Kind::Image;
}

const char* ExtensionOf(Kind kind) {
  switch (kind) {
    case Kind::Script: return ".lua";
    case Kind::Config: return ".json";
    case Kind::Mesh: return ".mesh";
    case Kind::Image: return ".png";
  }
  // Not reached for the four kinds; it gives the function a value to return on every path.
  return "";
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // One test covers both a failed open and a failed write, because writing to a stream that did
  // not open leaves it in the failed state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Single quotes stop the shell from splitting or expanding the path. The path itself must contain
// no single quote, which would end the quoting early.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Blocks until the command ends and is true only for exit status 0. In a chain joined by && the
// first failing step stops the rest and makes the result false.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::int64_t SizeOf(const std::string& path) { return static_cast<std::int64_t>(fs::file_size(path)); }

// Counts the contents of regular files only, so directories add nothing. A missing root throws.
std::int64_t BytesBelow(const std::string& root) {
  std::int64_t total = 0;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) total += static_cast<std::int64_t>(e.file_size());
  return total;
}

// The corpus, made on first use and removed at exit.
struct Corpus {
  std::string root;
  std::string blob;         // mixed content for the coders
  std::string tree;         // 5,120 files
  std::int64_t treeBytes = 0;
  std::string packageRoot;  // upkInfo.cfg and 16 .upkl archives of tree/d0 … d15
  std::string peerArchives; // the same 16 folders as d<k>.tar.lzma
  std::int64_t patchBytes = 0;
  std::string work;         // outputs of the runs

  // Built by the first caller. The benchmarks call this before their timed loops, so making the
  // corpus is not part of a figure.
  static const Corpus& Get() {
    static Corpus corpus;
    return corpus;
  }

  Corpus() {
    engine::Log::SetConsoleEnabled(false);
    std::string pattern = (fs::temp_directory_path() / "holmfast-packbench-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer, and the name must end with them. The folder is new for each process, so two runs at
    // once do not share files.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    blob = root + "/blob.bin";
    tree = root + "/tree";
    packageRoot = root + "/pkg";
    peerArchives = root + "/peer";
    work = root + "/work";
    for (const auto& dir : {tree, packageRoot, peerArchives, work}) fs::create_directories(dir);

    // One generator feeds the blob first and the tree after it. An extra draw anywhere shifts all
    // the content that follows, so figures from before and after such a change are not comparable.
    SplitMix r(20240611);
    std::string mixed;
    while (mixed.size() < kBlobSize) mixed += Content(r, PickKind(r), 16 * 1024 + r.Below(112 * 1024));
    // The last piece usually overshoots, so the blob is cut to exactly kBlobSize.
    mixed.resize(kBlobSize);
    WriteFile(blob, mixed);

    // File sizes spread evenly over 64 B … 48 KiB on a log scale.
    for (int a = 0; a < kTreeFolders; ++a)
      for (int b = 0; b < kTreeSubfolders; ++b) {
        const std::string dir = tree + "/d" + std::to_string(a) + "/s" + std::to_string(b);
        fs::create_directories(dir);
        for (int f = 0; f < kFilesPerSubfolder; ++f) {
          const Kind kind = PickKind(r);
          // 768 is 48 KiB / 64 B. A draw of 0 gives 64 bytes, 0.5 gives 64 × √768, about 1,773,
          // and draws near 1 approach 49,152.
          const auto size = static_cast<std::size_t>(64.0 * std::exp(r.Unit() * std::log(768.0)));
          WriteFile(dir + "/f" + std::to_string(f) + ExtensionOf(kind), Content(r, kind, size));
        }
      }
    treeBytes = BytesBelow(tree);

    // The patch archives on both sides, made in parallel.
    std::string list;
    std::vector<std::thread> makers;
    // One int for each archive, sized before the threads start, so references to elements stay
    // valid. A vector<bool> would not do: it packs its flags into shared words, and the threads
    // write theirs at the same time.
    std::vector<int> failures(kPatchArchives, 0);
    for (int k = 0; k < kPatchArchives; ++k) {
      const std::string name = "d" + std::to_string(k);
      list += "/" + name + ".upkl\n";
      // Uncompressed bytes, added up on this thread only. The makers never touch the total.
      patchBytes += BytesBelow(tree + "/" + name);
      // The name is captured by value because the loop's string is gone by the time the thread may
      // read it.
      makers.emplace_back([this, name] {
        const std::string upk = work + "/" + name + ".upk";
        Holmfast::MyPackRes::PackFolder(tree + "/" + name, upk, nullptr);
        Holmfast::LZMAHelper::CompressFile(upk, packageRoot + "/" + name + ".upkl");
        fs::remove(upk);
      });
      // Runs beside the maker above for the same folder; their intermediate files differ by
      // extension, .upk and .tar. An exception cannot leave a thread, so the outcome goes into
      // this archive's slot and the constructor throws later.
      makers.emplace_back([this, name, &failure = failures[k]] {
        const std::string tar = work + "/" + name + ".tar";
        // With -C and "." the tar holds relative paths and can be unpacked under any folder. xz -c
        // leaves its input in place, hence the rm at the end.
        failure = !Shell("tar -cf " + Quoted(tar) + " -C " + Quoted(tree + "/" + name) + " . && " + kXzLzma + " -c " +
                         Quoted(tar) + " > " + Quoted(peerArchives + "/" + name + ".tar.lzma") + " && rm " +
                         Quoted(tar));
      });
    }
    // All threads are joined before any failure is thrown, since destroying a joinable thread
    // terminates the program.
    for (auto& t : makers) t.join();
    for (int failed : failures)
      if (failed) throw std::runtime_error("cannot make the peer archives with tar and xz");
    WriteFile(packageRoot + "/upkInfo.cfg", list);
  }
  ~Corpus() {
    // The error_code overload reports a failed removal without throwing, which in a destructor
    // would end the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void Fresh(const std::string& dir) {
  // Removing a folder that does not exist is not an error, so the first run needs no special case.
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// Throughput is of the uncompressed blob, either way.
void SizeCounters(benchmark::State& state, std::int64_t in, std::int64_t out) {
  state.counters["in_bytes"] = benchmark::Counter(static_cast<double>(in));
  state.counters["out_bytes"] = benchmark::Counter(static_cast<double>(out));
  state.SetBytesProcessed(state.iterations() * SizeOf(Corpus::Get().blob));
}

// ---- LZMA ----

void BM_LzmaCompress_Holmfast(benchmark::State& state) {
  const auto& c = Corpus::Get();
  // The archive stays in the work folder, where BM_LzmaDecompress_Holmfast finds it and uses it as
  // input.
  const std::string out = c.work + "/blob.upkl";
  for (auto _ : state) pack::LzmaCompress(c.blob, out);
  SizeCounters(state, SizeOf(c.blob), SizeOf(out));
}
// Both sides of each pair get the same fixed iteration count, so neither is averaged over more
// runs than the other.
BENCHMARK(BM_LzmaCompress_Holmfast)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LzmaCompress_Xz(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string out = c.work + "/blob.xz.lzma";
  const std::string command = std::string(kXzLzma) + " -c " + Quoted(c.blob) + " > " + Quoted(out);
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("xz failed");
  SizeCounters(state, SizeOf(c.blob), SizeOf(out));
}
BENCHMARK(BM_LzmaCompress_Xz)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each side decompresses what it compressed (made once, outside the timing).
void BM_LzmaDecompress_Holmfast(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string in = c.work + "/blob.upkl", out = c.work + "/blob.back";
  // The file is already there if the compression benchmark ran before. With a filter that selects
  // only this one, it is made here.
  if (!fs::exists(in)) pack::LzmaCompress(c.blob, in);
  for (auto _ : state) pack::LzmaDecompress(in, out);
  SizeCounters(state, SizeOf(in), SizeOf(out));
}
BENCHMARK(BM_LzmaDecompress_Holmfast)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LzmaDecompress_Xz(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string in = c.work + "/blob.xz.lzma", out = c.work + "/blob.xz.back";
  if (!fs::exists(in) && !Shell(std::string(kXzLzma) + " -c " + Quoted(c.blob) + " > " + Quoted(in))) {
    state.SkipWithError("xz failed");
    return;
  }
  const std::string command = "xz --format=lzma -dc " + Quoted(in) + " > " + Quoted(out);
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("xz failed");
  SizeCounters(state, SizeOf(in), SizeOf(out));
}
BENCHMARK(BM_LzmaDecompress_Xz)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- MD5 of a file against md5sum ----

void BM_Md5File_Holmfast(benchmark::State& state) {
  const auto& c = Corpus::Get();
  for (auto _ : state) {
    std::int64_t length = 0;
    // Keeps the digest from being discarded as unused, which could let the compiler drop work from
    // the loop.
    benchmark::DoNotOptimize(Holmfast::Util::md5file(c.blob, length));
  }
  state.SetBytesProcessed(state.iterations() * SizeOf(c.blob));
}
BENCHMARK(BM_Md5File_Holmfast)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Md5File_Md5sum(benchmark::State& state) {
  const auto& c = Corpus::Get();
  // The figure includes starting a shell and md5sum, as each of the peer commands includes its own
  // process starts.
  const std::string command = "md5sum " + Quoted(c.blob) + " > /dev/null";
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("md5sum failed");
  state.SetBytesProcessed(state.iterations() * SizeOf(c.blob));
}
BENCHMARK(BM_Md5File_Md5sum)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- UPK against tar, 5,120 files ----

void TreeCounters(benchmark::State& state, const std::string& archive) {
  const auto& c = Corpus::Get();
  state.counters["files"] = benchmark::Counter(kTreeFolders * kTreeSubfolders * kFilesPerSubfolder);
  state.counters["archive_bytes"] = benchmark::Counter(static_cast<double>(SizeOf(archive)));
  // Rated by the bytes of the source files, not of the archive, so the two formats' different
  // overheads do not change what a MB/s means.
  state.SetBytesProcessed(state.iterations() * c.treeBytes);
}

void BM_UpkPack_Holmfast(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string out = c.work + "/tree.upk";
  for (auto _ : state) pack::UpkPack(c.tree, out);
  TreeCounters(state, out);
}
BENCHMARK(BM_UpkPack_Holmfast)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpkPack_Tar(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string out = c.work + "/tree.tar";
  const std::string command = "tar -cf " + Quoted(out) + " -C " + Quoted(c.tree) + " .";
  for (auto _ : state)
    if (!Shell(command)) state.SkipWithError("tar failed");
  TreeCounters(state, out);
}
BENCHMARK(BM_UpkPack_Tar)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Into an emptied folder each time; the emptying is not timed. Extraction
// ends with a syncfs that puts the files on the disk, which tar does not
// do: the rows against tar compare the writing without that flush, and the
// whole extraction against tar followed by the same flush (`sync -f`).
void UpkExtract(benchmark::State& state, Holmfast::UPKExtra::Flush flush) {
  const auto& c = Corpus::Get();
  const std::string in = c.work + "/tree.upk", out = c.work + "/tree.upk.out";
  if (!fs::exists(in)) pack::UpkPack(c.tree, in);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
    Holmfast::UPKExtra::ExtraUPK(in, out, nullptr, flush);
  }
  TreeCounters(state, in);
}

void BM_UpkExtract_Holmfast(benchmark::State& state) { UpkExtract(state, Holmfast::UPKExtra::Flush::OnReturn); }
BENCHMARK(BM_UpkExtract_Holmfast)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpkExtract_HolmfastUnflushed(benchmark::State& state) { UpkExtract(state, Holmfast::UPKExtra::Flush::ByCaller); }
BENCHMARK(BM_UpkExtract_HolmfastUnflushed)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void TarExtract(benchmark::State& state, bool flush) {
  const auto& c = Corpus::Get();
  const std::string in = c.work + "/tree.tar", out = c.work + "/tree.tar.out";
  if (!fs::exists(in) && !Shell("tar -cf " + Quoted(in) + " -C " + Quoted(c.tree) + " .")) {
    state.SkipWithError("tar failed");
    return;
  }
  const std::string command = "tar -xf " + Quoted(in) + " -C " + Quoted(out) + (flush ? " && sync -f " + Quoted(out) : "");
  for (auto _ : state) {
    state.PauseTiming();
    Fresh(out);
    state.ResumeTiming();
    if (!Shell(command)) state.SkipWithError("tar failed");
  }
  TreeCounters(state, in);
}

void BM_UpkExtract_Tar(benchmark::State& state) { TarExtract(state, false); }
BENCHMARK(BM_UpkExtract_Tar)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpkExtract_TarThenSync(benchmark::State& state) { TarExtract(state, true); }
BENCHMARK(BM_UpkExtract_TarThenSync)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- patch unpacking, 16 archives ----

void PatchCounters(benchmark::State& state) {
  const auto& c = Corpus::Get();
  state.counters["archives"] = benchmark::Counter(kPatchArchives);
  state.SetBytesProcessed(state.iterations() * c.patchBytes);
}

// The client's routine in an engine on a real clock: paced at 30 frames a
// second as the client runs (fps:30), and with frames back to back (fps:0).
void BM_PatchUnzip_Holmfast(benchmark::State& state) {
  const auto& c = Corpus::Get();
  const std::string data = c.work + "/data";
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
    frames += pack::PatchUnzip(c.packageRoot, data, {}, static_cast<int>(state.range(0))).frames;
  }
  // The sum over all runs is divided by the iteration count: 200 frames in 5 runs would be
  // reported as 40.
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  PatchCounters(state);
}
BENCHMARK(BM_PatchUnzip_Holmfast)
    ->ArgName("fps")
    ->Arg(30)
    ->Arg(0)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same 16 archives, all at once as the client unpacks them: xargs runs
// one decompressing pipe into tar per archive, 16 in parallel; with
// `flush`, one `sync -f` after them, as the client flushes its batch.
void XzTarUnzip(benchmark::State& state, bool flush) {
  const auto& c = Corpus::Get();
  const std::string data = c.work + "/peer-data";
  std::string names;
  for (int k = 0; k < kPatchArchives; ++k) names += "d" + std::to_string(k) + " ";
  // The per-archive script, single-quoted for xargs' sh, its paths double-quoted inside.
  const std::string base = data + "/base/";
  const std::string perArchive = "mkdir -p \"" + base + "$0\" && xz --format=lzma -dc \"" + c.peerArchives +
                                 "/$0.tar.lzma\" | tar -x -C \"" + base + "$0\"";
  const std::string command = "echo " + names + "| xargs -n 1 -P " + std::to_string(kPatchArchives) + " sh -c '" +
                              perArchive + "'" + (flush ? " && sync -f " + Quoted(base) : "");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    state.ResumeTiming();
    if (!Shell(command)) state.SkipWithError("xz or tar failed");
  }
  PatchCounters(state);
}

void BM_PatchUnzip_XzTar(benchmark::State& state) { XzTarUnzip(state, false); }
BENCHMARK(BM_PatchUnzip_XzTar)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PatchUnzip_XzTarThenSync(benchmark::State& state) { XzTarUnzip(state, true); }
BENCHMARK(BM_PatchUnzip_XzTarThenSync)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
