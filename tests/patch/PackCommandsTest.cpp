/*
 * Tests the pack tool twice over: first its command functions and progress bar called directly,
 * then the built program run as a separate process with its exit code, stdout and stderr examined.
 * Most tests write a small tree into a temporary folder, pack it, unpack it and compare the result
 * with the tree in memory. Direct calls report failure as a PackError whose text names the file;
 * the program prints that text after its own name and exits nonzero. Progress reaches the tests as
 * fractions, collected by Fractions and checked for a rise to 1.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "patch/Lzma.h"
#include "patch/MyPackRes.h"
#include "support/Durability.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/pack/PackCommands.h"

using namespace Holmfast;
using namespace Holmfast::pack;
namespace fs = std::filesystem;
using testing_support::ProgramOutcome;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

using Tree = testing_support::FileTree;
using testing_support::FilesBelow;

// Random bytes barely compress, and equal seeds give equal bytes, so the expected content can be
// built again.
std::string Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(random());
  return out;
}

// The number wraps at 977, so longer texts repeat whole lines and compress well.
std::string Text(std::size_t size) {
  std::string out;
  for (int i = 0; out.size() < size; ++i) out += "local value_" + std::to_string(i % 977) + " = require('ui')\n";
  out.resize(size);
  return out;
}

// Fractions a command reported, checked for what a progress bar relies on.
struct Fractions {
  std::vector<double> seen;
  // The callback holds a pointer to this object, which therefore has to stay in place until the
  // command is done.
  Progress sink() {
    return [this](double f) { seen.push_back(f); };
  }
  // Requires at least one report, each within 0 to 1 and none below the one before, with the last
  // at 1. A NaN fails too, because both range comparisons are false for it.
  void ExpectRisingToOne() const {
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_TRUE(seen[i] >= 0 && seen[i] <= 1) << "report " << i << ": " << seen[i];
      if (i > 0) {
        EXPECT_GE(seen[i], seen[i - 1]) << "report " << i;
      }
    }
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  }
};

class PackCommandsTest : public ::testing::Test {
 protected:
  PackCommandsTest() { engine::Log::SetConsoleEnabled(false); }
  // Creating the folder first means an empty tree still leaves an empty folder behind.
  void WriteTree(const std::string& folder, const Tree& tree) const {
    fs::create_directories(tmp / folder);
    for (const auto& [path, content] : tree) tmp.Write(folder + "/" + path, content);
  }
  TempDir tmp;
};

// ---- progress bar ----

TEST(PackCommandsProgressBar, RendersTheFractionInTheGivenWidth) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::string label;
    double fraction;
    int width;
    std::string expected;
  };
  // In 30 columns, "pack [" takes 6 and "]  50%" another 6, leaving 18 cells. Half fills 9, and
  // 0.999 fills 17, since 17.98 is rounded down. Out-of-range fractions are clamped and NaN counts
  // as 0. In 20 columns "extract" would leave only 5 cells, so the label goes and 13 remain, 6 of
  // them filled.
  const Case cases[] = {
      {"pack", 0.0, 30, "pack [------------------]   0%"},
      {"pack", 0.5, 30, "pack [#########---------]  50%"},
      {"pack", 0.999, 30, "pack [#################-]  99%"},  // 100% only when done
      {"pack", 1.0, 30, "pack [##################] 100%"},
      {"pack", 1.7, 30, "pack [##################] 100%"},
      {"pack", -0.2, 30, "pack [------------------]   0%"},
      {"pack", nan, 30, "pack [------------------]   0%"},
      {"extract", 0.5, 20, "[######-------]  50%"},  // too narrow for the label
      {"", 0.25, 15, "[##------]  25%"},
      {"pack", 0.5, 6, " 50%"},  // too narrow for any bar
      {"pack", 0.5, 3, ""},
  };
  for (const auto& c : cases) {
    std::string line = RenderProgressBar(c.label, c.fraction, c.width);
    EXPECT_EQ(line, c.expected) << c.label << " " << c.fraction << " in " << c.width;
    // These labels are ASCII, so the byte count equals the number of columns.
    EXPECT_LE(static_cast<int>(line.size()), c.width);
  }
}

TEST(PackCommandsProgressBar, RedrawsInPlaceOnlyWhenTheLineChanges) {
  std::ostringstream out;
  {
    ProgressBar bar(&out, "x", 20);
    auto progress = bar.AsProgress();
    // Seven reports give three drawings: 0.001 and 0.002 still show 0%, 0.5004 changes neither the
    // cells nor the percentage, and the second 1.0 repeats the first.
    for (double f : {0.0, 0.001, 0.002, 0.5, 0.5004, 1.0, 1.0}) progress(f);
    bar.Finish();
    bar.Update(0.3);  // after the end of the line: nothing
  }
  EXPECT_EQ(out.str(), "\rx [-----------]   0%\rx [#####------]  50%\rx [###########] 100%\n");

  std::ostringstream untouched;
  { ProgressBar bar(&untouched, "x", 20); }
  EXPECT_EQ(untouched.str(), "");  // no line was started, so none is ended
  // A null stream is a valid way to ask for no output; updates then do nothing.
  ProgressBar silent(nullptr, "x", 20);
  silent.Update(0.5);
}

// ---- UPK archives and LZMA files ----

TEST_F(PackCommandsTest, UpkPackListAndExtractRoundTripWithRisingProgress) {
  const Tree tree{{"a.txt", "abc"},
                  {"sub/empty.bin", ""},
                  {"sub/deep/noise.bin", Noise(5000, 1)},
                  {"数据/文件.txt", Text(3000)}};
  WriteTree("tree", tree);
  // The .meta file is left out of the archive: the count stays at 4 and it is missing from the
  // extracted tree.
  tmp.Write("tree/a.txt.meta", "engine metadata");

  Fractions packed;
  auto summary = UpkPack(tmp / "tree", tmp / "t.upk", packed.sink());
  EXPECT_EQ(summary.files, 4u);
  // 3 + 0 + 5000 + 3000 content bytes; paths and table are not counted.
  EXPECT_EQ(summary.bytes, 8003);
  EXPECT_EQ(summary.archiveBytes, static_cast<std::int64_t>(fs::file_size(tmp / "t.upk")));
  packed.ExpectRisingToOne();

  auto table = UpkList(tmp / "t.upk");
  std::vector<std::string> paths;
  for (const auto& e : table) paths.push_back(e.m_Path);
  // A folder's own files come before those of its subfolders, so sub/empty.bin precedes
  // sub/deep/noise.bin.
  EXPECT_EQ(paths, (std::vector<std::string>{"a.txt", "sub/empty.bin", "sub/deep/noise.bin", "数据/文件.txt"}));
  const std::string listing = FormatListing(table);
  // Entry 0's data follows the table: 4 + 4 × 16 + 5 + 13 + 18 + 17 path bytes.
  EXPECT_NE(listing.find("     0         121           3  a.txt\n"), std::string::npos) << listing;
  EXPECT_TRUE(listing.ends_with("4 files, 8003 bytes\n")) << listing;

  // Extraction's table pass reports (running total, entry size); a bar fed
  // with those would jump about before any data is written.
  Fractions extracted;
  summary = UpkExtract(tmp / "t.upk", tmp / "out", extracted.sink());
  EXPECT_EQ(summary.files, 4u);
  EXPECT_EQ(FilesBelow(tmp / "out"), tree);
  extracted.ExpectRisingToOne();
  // More reports than the four files means progress also moves within a file, not just between
  // files.
  EXPECT_GT(extracted.seen.size(), 5u);
}

TEST_F(PackCommandsTest, EmptyFolderPacksToAnArchiveThatExtractsToNothing) {
  fs::create_directories(tmp / "empty");
  Fractions packed, extracted;
  // With no entries the archive is just the 4-byte entry count.
  EXPECT_EQ(UpkPack(tmp / "empty", tmp / "e.upk", packed.sink()).archiveBytes, 4);
  EXPECT_EQ(UpkExtract(tmp / "e.upk", tmp / "out", extracted.sink()).files, 0u);
  // The output folder is created only when there is something to put in it.
  EXPECT_FALSE(fs::exists(tmp / "out"));
  // A bar still ends full.
  EXPECT_EQ(packed.seen, std::vector<double>{1.0});
  EXPECT_EQ(extracted.seen, std::vector<double>{1.0});
}

TEST_F(PackCommandsTest, LzmaCompressAndDecompressRoundTripWithRisingProgress) {
  // Of these 4 MiB, the 1 MiB of noise cannot shrink but the 3 MiB of text nearly vanish, so the
  // result stays under half the input as checked below.
  const std::string content = Text(3 << 20) + Noise(1 << 20, 2);
  tmp.Write("in.bin", content);
  Fractions compressed, decompressed;
  auto packed = LzmaCompress(tmp / "in.bin", tmp / "in.lzma", compressed.sink());
  EXPECT_EQ(packed.inBytes, static_cast<std::int64_t>(content.size()));
  EXPECT_EQ(packed.outBytes, static_cast<std::int64_t>(fs::file_size(tmp / "in.lzma")));
  EXPECT_LT(packed.outBytes, packed.inBytes / 2);
  auto unpacked = LzmaDecompress(tmp / "in.lzma", tmp / "back.bin", decompressed.sink());
  EXPECT_EQ(unpacked.inBytes, packed.outBytes);
  EXPECT_EQ(unpacked.outBytes, packed.inBytes);
  EXPECT_EQ(tmp.Read("back.bin"), content);
  compressed.ExpectRisingToOne();
  decompressed.ExpectRisingToOne();
  EXPECT_GT(compressed.seen.size(), 3u);
  EXPECT_GT(decompressed.seen.size(), 3u);
}

// Each failure reaches the user as one PackError naming the file.
TEST_F(PackCommandsTest, RefusesMissingAndDamagedInputWithAClearMessage) {
  WriteTree("tree", {{"big.bin", Noise(10000, 3)}, {"small.txt", "s"}});
  UpkPack(tmp / "tree", tmp / "good.upk");
  auto bytes = engine::files::ReadText(tmp / "good.upk").value();
  // The data part ends with 10000 bytes of big.bin and 1 of small.txt. Cutting 4000 therefore
  // reaches back into big.bin, which is why the error names that entry.
  tmp.Write("truncated.upk", bytes.substr(0, bytes.size() - 4000));
  tmp.Write("noise.bin", Noise(100, 4));
  LzmaCompress(tmp / "good.upk", tmp / "good.upkl");
  auto upkl = engine::files::ReadText(tmp / "good.upkl").value();
  // Half the file keeps the 13-byte header intact, so the failure comes from the stream and not
  // from the header.
  tmp.Write("truncated.upkl", upkl.substr(0, upkl.size() / 2));
  WriteTree("res", {{"UI/icon.png", "png"}, {"UI/README", "no extension"}});
  fs::create_directories(tmp / "nopatch");

  struct Case {
    const char* name;
    std::function<void()> run;
    std::string expected;
  };
  // Each text is a required beginning only, as some messages continue with numbers that depend on
  // the data. Cases share the targets x, x.upk, out and data, so that one check after the loop
  // covers them all.
  const Case cases[] = {
      {"pack a missing folder", [&] { UpkPack(tmp / "nope", tmp / "x.upk"); }, tmp / "nope" + ": no such folder"},
      {"pack a file", [&] { UpkPack(tmp / "noise.bin", tmp / "x.upk"); }, tmp / "noise.bin" + ": not a folder"},
      {"extract a missing archive", [&] { UpkExtract(tmp / "nope.upk", tmp / "out"); },
       tmp / "nope.upk" + ": no such file"},
      {"extract a folder", [&] { UpkExtract(tmp / "tree", tmp / "out"); }, tmp / "tree" + ": not a file"},
      {"list noise", [&] { UpkList(tmp / "noise.bin"); },
       tmp / "noise.bin" + ": not a valid UPK archive: entry count"},
      {"extract a truncated archive", [&] { UpkExtract(tmp / "truncated.upk", tmp / "out"); },
       tmp / "truncated.upk" + ": not a valid UPK archive: entry \"big.bin\": archive ends after"},
      {"compress a missing file", [&] { LzmaCompress(tmp / "nope", tmp / "x"); }, tmp / "nope" + ": no such file"},
      {"decompress noise", [&] { LzmaDecompress(tmp / "noise.bin", tmp / "x"); },
       tmp / "noise.bin" + ": not a valid LZMA file: "},
      {"decompress a truncated file", [&] { LzmaDecompress(tmp / "truncated.upkl", tmp / "x"); },
       tmp / "truncated.upkl" + ": not a valid LZMA file: stream ends before its recorded length"},
      {"zip without a patch folder", [&] { PatchZip(tmp / "nopatch"); },
       tmp / "nopatch/patch" + ": no such folder (each folder in it becomes one archive)"},
      {"unzip without a list", [&] { PatchUnzip(tmp / "tree", tmp / "data"); },
       tmp / "tree/upkInfo.cfg" + ": no such file (the list of archives to unpack)"},
      {"index a file without extension", [&] { ResInfoBuild(tmp / "res", tmp / "resinfo.gra"); },
       tmp / "res/UI/README" + ": a resource needs an extension"},
      {"index a missing folder", [&] { ResInfoBuild(tmp / "nope", tmp / "resinfo.gra"); },
       tmp / "nope" + ": no such folder"},
  };
  // Only PackError is caught; an exception of another type would leave the loop and fail the test.
  for (const auto& c : cases) {
    try {
      c.run();
      ADD_FAILURE() << c.name << ": no error";
    } catch (const PackError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.expected)) << c.name << ": " << e.what();
    }
  }
  // Nothing half-made is left behind.
  EXPECT_FALSE(fs::exists(tmp / "x"));
  EXPECT_FALSE(fs::exists(tmp / "x.upk"));
  EXPECT_FALSE(fs::exists(tmp / "resinfo.gra"));
  EXPECT_FALSE(fs::exists(tmp / "data"));
}

// ---- patch archives ----

TEST_F(PackCommandsTest, PatchZipThenUnzipDeliversEachFolderBelowBase) {
  const Tree ui{{"main/panel.prefab", Text(20000)}, {"atlas.png", Noise(30000, 5)}};
  // The lua tree is written after ui, yet it comes first in the results and in the list: archives
  // are ordered by name.
  const Tree lua{{"game.lua", "print('hi')"}};
  WriteTree("pkg/patch/ui", ui);
  WriteTree("pkg/patch/lua", lua);
  tmp.Write("pkg/patch/resinfo.gra", "{}");  // a file beside the folders is no archive

  Fractions zipped;
  auto archives = PatchZip(tmp / "pkg", zipped.sink(), 0);
  ASSERT_EQ(archives.size(), 2u);
  EXPECT_EQ(archives[0].name, "lua");
  EXPECT_EQ(archives[1].name, "ui");
  for (const auto& a : archives) {
    const std::string upkl = tmp / ("pkg/patch_upk/" + a.name + ".upkl");
    EXPECT_EQ(a.upklBytes, static_cast<std::int64_t>(fs::file_size(upkl)));
    // The intermediate .upk is deleted after compression, so its reported size is checked by
    // unpacking the .upkl again.
    const auto upk = LZMAHelper::Decompress(engine::files::ReadBytes(upkl).value());
    EXPECT_EQ(a.upkBytes, static_cast<std::int64_t>(upk.size()));
  }
  // Each line starts with a slash so that it can be appended directly to the package root.
  EXPECT_EQ(tmp.Read("pkg/patch_upk/upkInfo.cfg"), "/lua.upkl\n/ui.upkl\n");
  EXPECT_FALSE(fs::exists(tmp / "pkg/patch_upk/ui.upk"));
  EXPECT_DOUBLE_EQ(zipped.seen.back(), 1.0);

  // The client's package root holds the list and the archives.
  fs::copy(tmp / "pkg/patch_upk", tmp / "root");
  // Unzipping starts from an empty base folder. This file has to be gone afterwards, or content
  // dropped by a newer patch would live on.
  tmp.Write("data/base/stale.txt", "from an older patch");
  Fractions unzipped;
  auto summary = PatchUnzip(tmp / "root", tmp / "data", unzipped.sink(), 0);
  EXPECT_EQ(summary.archives, 2u);
  EXPECT_GE(summary.elapsedMilliseconds, 0);
  // The work is spread over engine frames, so at least one must have been counted.
  EXPECT_GT(summary.frames, 0);
  EXPECT_EQ(FilesBelow(tmp / "data/base/ui"), ui);
  EXPECT_EQ(FilesBelow(tmp / "data/base/lua"), lua);
  EXPECT_FALSE(fs::exists(tmp / "data/base/stale.txt"));
  EXPECT_FALSE(fs::exists(tmp / "data/unZipUpks"));
  EXPECT_DOUBLE_EQ(unzipped.seen.back(), 1.0);
}

TEST_F(PackCommandsTest, PatchUnzipFailsWithTheWorkersErrorOnceAfterTheOthersFinish) {
  WriteTree("src/good", {{"g.txt", "good"}});
  WriteTree("src/bad", {{"b.txt", Text(200000)}});
  fs::create_directories(tmp / "root");
  for (const char* name : {"good", "bad"}) {
    // The archives are made with the library calls instead of PatchZip, so that one can be damaged
    // before the list is written.
    MyPackRes::PackFolder(tmp / ("src/" + std::string(name)), tmp / (std::string(name) + ".upk"), nullptr);
    LZMAHelper::CompressFile(tmp / (std::string(name) + ".upk"), tmp / ("root/" + std::string(name) + ".upkl"));
  }
  auto bad = engine::files::ReadText(tmp / "root/bad.upkl").value();
  // Keeping the first 13 bytes leaves a valid header with the true length. The error then arises
  // while a worker decodes the stream.
  std::fill(bad.begin() + 13, bad.end(), '\x5A');
  tmp.Write("root/bad.upkl", bad);
  tmp.Write("root/upkInfo.cfg", "/good.upkl\n/bad.upkl\n");

  try {
    PatchUnzip(tmp / "root", tmp / "data", {}, 0);
    FAIL() << "no error";
  } catch (const PackError& e) {
    // The routine logs a failed worker's error at every frame; the user reads it once.
    const std::string message = e.what();
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_NE(message.find("root/bad.upkl: LZMA: "), std::string::npos) << message;
  }
  // One damaged archive does not hold back the other: good is delivered in full, and the working
  // folder is removed even though the command failed.
  EXPECT_EQ(tmp.Read("data/base/good/g.txt"), "good");
  EXPECT_FALSE(fs::exists(tmp / "data/unZipUpks"));
}

// ---- original resource index ----

TEST_F(PackCommandsTest, ResInfoIndexesEveryResourceFileInPathOrder) {
  // The .meta file, the hidden file and everything in the hidden folder are passed over, leaving
  // four of the seven.
  WriteTree("res", {{"UI/Main/Icon.png", "p"},
                    {"UI/Main/Icon.jpg", "j"},
                    {"UI/Main/Icon.png.meta", "engine metadata"},
                    {"UI/.DS_Store", "hidden"},
                    {".git/config", "hidden folder"},
                    {"Sound/bgm.ogg", "o"},
                    {"数据/图.PNG", "u"}});
  // Paths sort by their bytes: uppercase ASCII first, so Sound before UI, then the non-ASCII
  // folder.
  EXPECT_EQ(ResourcePaths(tmp / "res"),
            (std::vector<std::string>{"Assets/ResForPackage/Sound/bgm.ogg", "Assets/ResForPackage/UI/Main/Icon.jpg",
                                      "Assets/ResForPackage/UI/Main/Icon.png", "Assets/ResForPackage/数据/图.PNG"}));
  // The folder out/patch does not exist yet; the command creates it.
  EXPECT_EQ(ResInfoBuild(tmp / "res", tmp / "out/patch/resinfo.gra"), 4u);
  // The pack path is the original path in lower case with its extension replaced by bundle3d.
  // Icon.jpg and Icon.png thus share one pack path and still keep an entry each. Characters
  // without case, such as 数据, stay as they are.
  EXPECT_EQ(tmp.Read("out/patch/resinfo.gra"),
            R"({"_infoList":[{"_packPath":"sound/bgm.bundle3d","_orilPath":"Sound/bgm.ogg"},)"
            R"({"_packPath":"ui/main/icon.bundle3d","_orilPath":"UI/Main/Icon.jpg"},)"
            R"({"_packPath":"ui/main/icon.bundle3d","_orilPath":"UI/Main/Icon.png"},)"
            R"({"_packPath":"数据/图.bundle3d","_orilPath":"数据/图.PNG"}]})");
}

// ---- the built tool ----

// Runs holmfast-pack with stdout and stderr in files of `tmp` (stderr on
// `stderrFd` instead when given).
ProgramOutcome RunPack(const TempDir& tmp, const std::vector<std::string>& args, int stderrFd = -1) {
  // HOLMFAST_PACK is supplied by the build and becomes the first word, the program to run; the
  // arguments follow as separate words, so paths need no shell quoting.
  std::vector<std::string> words{HOLMFAST_PACK};
  words.insert(words.end(), args.begin(), args.end());
  return RunProgram(words, tmp.path(), stderrFd);
}

class PackCliTest : public PackCommandsTest {
 protected:
  ProgramOutcome Run(const std::vector<std::string>& args) { return RunPack(tmp, args); }
  // The first two arguments are read for the failure text, so callers must pass at least two.
  void ExpectOk(const std::vector<std::string>& args) {
    auto r = Run(args);
    EXPECT_EQ(r.code, 0) << args[0] << " " << args[1] << ": " << r.err;
    // stderr is no terminal here: no bar, and nothing else either.
    EXPECT_EQ(r.err, "") << args[0] << " " << args[1];
  }
};

TEST_F(PackCliTest, EveryCommandRoundTripsOnARealTree) {
  const Tree tree{{"a.txt", "abc"}, {"sub/b.bin", Noise(70000, 6)}, {"数据.txt", Text(9000)}};
  WriteTree("tree", tree);
  ExpectOk({"upk", "pack", tmp / "tree", tmp / "t.upk"});
  auto listing = Run({"upk", "list", tmp / "t.upk"});
  EXPECT_EQ(listing.code, 0);
  EXPECT_NE(listing.out.find("  sub/b.bin\n"), std::string::npos) << listing.out;
  // 3 + 70000 + 9000 bytes.
  EXPECT_NE(listing.out.find("3 files, 79003 bytes"), std::string::npos) << listing.out;
  ExpectOk({"upk", "extract", tmp / "t.upk", tmp / "out"});
  EXPECT_EQ(FilesBelow(tmp / "out"), tree);

  ExpectOk({"lzma", "compress", tmp / "t.upk", tmp / "t.upkl"});
  ExpectOk({"lzma", "decompress", tmp / "t.upkl", tmp / "back.upk"});
  EXPECT_EQ(tmp.Read("back.upk"), tmp.Read("t.upk"));

  WriteTree("pkg/patch/content", tree);
  // zip writes its list and archives to patch_upk, and that folder serves directly as the package
  // root for unzip below.
  ExpectOk({"patch", "zip", tmp / "pkg"});
  EXPECT_EQ(tmp.Read("pkg/patch_upk/upkInfo.cfg"), "/content.upkl\n");
  ExpectOk({"patch", "unzip", tmp / "pkg/patch_upk", tmp / "data"});
  EXPECT_EQ(FilesBelow(tmp / "data/base/content"), tree);

  ExpectOk({"resinfo", "build", tmp / "tree", tmp / "resinfo.gra"});
  EXPECT_NE(tmp.Read("resinfo.gra").find(R"({"_packPath":"sub/b.bundle3d","_orilPath":"sub/b.bin"})"),
            std::string::npos);

  // The older commands keep working: the cipher is its own inverse.
  ExpectOk({"cipher", tmp / "tree/数据.txt", tmp / "enciphered"});
  ExpectOk({"cipher", tmp / "enciphered", tmp / "plain"});
  // Without this check a cipher that changed nothing would also pass the round trip.
  EXPECT_NE(tmp.Read("enciphered"), tree.at("数据.txt"));
  EXPECT_EQ(tmp.Read("plain"), tree.at("数据.txt"));
}

// What a command writes is on the disk when it exits 0: a power loss right
// after cannot leave its output's name with less than the whole file.
TEST_F(PackCliTest, WhatACommandWritesIsOnTheDiskWhenItExits) {
  if (!testing_support::UnwrittenPagesShowIn(tmp.path())) GTEST_SKIP() << "the page cache does not show flushes here";
  WriteTree("tree", {{"a.bin", Noise(300000, 9)}, {"sub/b.txt", Text(70000)}});
  // The order matters, as each command after the first reads the output of the one before. The
  // output path comes last in each, which lets the loop find it with back().
  const std::vector<std::vector<std::string>> commands{
      {"upk", "pack", tmp / "tree", tmp / "t.upk"},
      {"lzma", "compress", tmp / "t.upk", tmp / "t.upkl"},
      {"lzma", "decompress", tmp / "t.upkl", tmp / "back.upk"},
  };
  for (const auto& command : commands) {
    ExpectOk(command);
    EXPECT_EQ(testing_support::HasUnwrittenPages(command.back()), false) << command[0] << " " << command[1];
  }
}

TEST_F(PackCliTest, FailsWithAClearMessageOnStderr) {
  tmp.Write("noise.bin", Noise(64, 7));
  // A well-formed list pointing at a noise archive gets the command past its own checks and makes
  // the decoder fail.
  tmp.Write("root/upkInfo.cfg", "/noise.upkl\n");
  tmp.Write("root/noise.upkl", Noise(64, 8));
  struct Case {
    std::vector<std::string> args;
    std::string expected;  // stderr begins so
  };
  const std::string missing = tmp / "missing";
  const Case cases[] = {
      {{"upk", "pack", missing, tmp / "x"}, "holmfast-pack: " + missing + ": no such folder\n"},
      {{"upk", "extract", missing, tmp / "x"}, "holmfast-pack: " + missing + ": no such file\n"},
      {{"upk", "list", missing}, "holmfast-pack: " + missing + ": no such file\n"},
      {{"upk", "list", tmp / "noise.bin"}, "holmfast-pack: " + tmp / "noise.bin" + ": not a valid UPK archive: "},
      {{"upk", "extract", tmp / "noise.bin", tmp / "x"},
       "holmfast-pack: " + tmp / "noise.bin" + ": not a valid UPK archive: "},
      {{"lzma", "compress", missing, tmp / "x"}, "holmfast-pack: " + missing + ": no such file\n"},
      {{"lzma", "decompress", missing, tmp / "x"}, "holmfast-pack: " + missing + ": no such file\n"},
      {{"lzma", "decompress", tmp / "noise.bin", tmp / "x"},
       "holmfast-pack: " + tmp / "noise.bin" + ": not a valid LZMA file: "},
      {{"patch", "zip", missing}, "holmfast-pack: " + missing + ": no such folder\n"},
      {{"patch", "unzip", missing, tmp / "data"}, "holmfast-pack: " + missing + ": no such folder\n"},
      {{"patch", "unzip", tmp / "root", tmp / "data"}, "holmfast-pack: file://" + tmp / "root/noise.upkl: LZMA: "},
      {{"resinfo", "build", missing, tmp / "x"}, "holmfast-pack: " + missing + ": no such folder\n"},
      {{"upk", "pack", tmp / "noise.bin"}, "ARCHIVE is required"},
      {{"lzma", "squeeze"}, "A subcommand is required"},
  };
  for (const auto& c : cases) {
    auto r = Run(c.args);
    const std::string command = c.args[0] + " " + c.args[1];
    EXPECT_NE(r.code, 0) << command;
    EXPECT_TRUE(r.err.starts_with(c.expected)) << command << ": " << r.err;
    // Errors go to stderr alone, so a script reading stdout does not mistake them for results.
    EXPECT_EQ(r.out, "") << command;
  }
  EXPECT_FALSE(fs::exists(tmp / "x"));
}

TEST_F(PackCliTest, EveryCommandHasHelp) {
  // The first two words select the command; the rest are operand names that its help has to
  // mention.
  const std::vector<std::vector<std::string>> commands{
      {"upk", "pack", "FOLDER", "ARCHIVE"},         {"upk", "extract", "ARCHIVE", "OUTDIR"},
      {"upk", "list", "ARCHIVE"},                   {"lzma", "compress", "IN", "OUT"},
      {"lzma", "decompress", "IN", "OUT"},          {"patch", "zip", "PACKAGE_PATH"},
      {"patch", "unzip", "PACKAGE_ROOT", "DATA_DIR"}, {"resinfo", "build", "ROOT", "OUT"},
  };
  for (const auto& words : commands) {
    auto r = Run({words[0], words[1], "--help"});
    EXPECT_EQ(r.code, 0) << words[1];
    for (std::size_t i = 2; i < words.size(); ++i) EXPECT_NE(r.out.find(words[i]), std::string::npos) << r.out;
  }
}

// A terminal on stderr gets a bar redrawn in place, one column short of its width.
TEST_F(PackCliTest, DrawsABarWhenStderrIsATerminal) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal in this environment";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // The size is set before the tool starts, because the bar takes its width from the terminal: 50
  // columns here.
  winsize size{};
  size.ws_col = 50;
  size.ws_row = 20;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &size), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  // Read while the tool draws, so it never blocks on a full terminal.
  std::string screen;
  std::thread reader([&] {
    char buffer[4096];
    // Once the last holder closes the terminal side, read gives 0 or an error, and both end the
    // loop.
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) screen.append(buffer, n);
  });
  // 4 MiB takes long enough to compress for several redraws.
  tmp.Write("in.txt", Text(4 << 20));
  auto r = RunPack(tmp, {"lzma", "compress", tmp / "in.txt", tmp / "in.upkl"}, terminal);
  close(terminal);  // the reader sees the end once no one holds the terminal open
  // `screen` belongs to the reader thread until this join; only afterwards may it be examined and
  // the master closed.
  reader.join();
  close(master);

  EXPECT_EQ(r.code, 0);
  // 10 characters of label and bracket, 33 cells and 6 for the closing bracket and percentage make
  // 49, one less than the 50 columns.
  const std::string full = "compress [" + std::string(33, '#') + "] 100%";
  ASSERT_EQ(full.size(), 49u);
  EXPECT_NE(screen.find("\r" + full + "\r\n"), std::string::npos) << screen;  // the terminal turns "\n" into "\r\n"
  int draws = 0;
  // Counts carriage returns followed by the label, so the one belonging to the final line end is
  // not taken for a drawing.
  for (auto at = screen.find("\rcompress ["); at != std::string::npos; at = screen.find("\rcompress [", at + 1)) ++draws;
  EXPECT_GT(draws, 3) << screen;
}

}  // namespace
