/*
 * Pins down the bytes of the upk archive and what extraction may leave on the disk. The tests pack
 * a temporary source folder or assemble an archive by hand, extract it from a file or from memory,
 * and compare the resulting files, error texts and progress reports. Two rules run through them: a
 * damaged table or a path that climbs out of the output folder is refused before a file is
 * written, while a fault met later keeps the files already finished and the old content of the one
 * in work. Each test gets its own temporary folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include "engine/core/ByteOrder.h"
#include "engine/io/Files.h"
#include "patch/MyPackRes.h"
#include "patch/UPKExtra.h"
#include "support/Durability.h"
#include "support/EngineFixture.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"

using namespace Holmfast;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// value() throws when the file could not be read, so a missing archive cannot pass for an empty
// one.
Bytes ReadAll(const std::string& path) { return engine::files::ReadBytes(path).value(); }

// Every file below `root`, relative, with "/" separators.
std::set<std::string> FilesBelow(const std::string& root) {
  std::set<std::string> out;
  // The iterator would throw on a missing root. An empty result therefore does not tell a missing
  // folder from an empty one, and tests that care ask fs::exists as well.
  if (!fs::exists(root)) return out;
  // Folders are skipped, so an empty folder left behind does not show in the result.
  for (auto& e : fs::recursive_directory_iterator(root))
    if (!e.is_directory()) out.insert(fs::relative(e.path(), root).generic_string());
  return out;
}

// Builds an archive by hand, for tables the packer would never write.
struct RawEntry {
  // The id is free to repeat or skip, unlike the start and size, which Archive derives from the
  // data.
  std::int32_t id;
  std::string path;
  std::string data;
};
// Lays out the entry count, then for each entry four little-endian 32-bit numbers (id, start,
// size, path length) and the path, then all data in table order.
Bytes Archive(const std::vector<RawEntry>& entries) {
  Bytes out;
  engine::AppendLittle(out, static_cast<std::int32_t>(entries.size()));
  // Data begins after the whole table, so its length is summed before the first entry is written.
  // One entry "a.txt" with "abc" gives 4 + 16 + 5 = 25, and an archive of 28 bytes.
  std::int32_t start = 4;
  for (auto& e : entries) start += 16 + static_cast<std::int32_t>(e.path.size());
  for (auto& e : entries) {
    engine::AppendLittle(out, e.id);
    engine::AppendLittle(out, start);
    engine::AppendLittle(out, static_cast<std::int32_t>(e.data.size()));
    engine::AppendLittle(out, static_cast<std::int32_t>(e.path.size()));
    out.insert(out.end(), e.path.begin(), e.path.end());
    // The next entry's data follows directly, without padding.
    start += static_cast<std::int32_t>(e.data.size());
  }
  for (auto& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

// The two numbers of one progress call; what they mean depends on the pass that reports them.
struct Report {
  std::int64_t a, b;
  bool operator==(const Report&) const = default;
};
// Collects progress calls in order. The sink's lambda holds this object's address, so a Recorder
// must not be copied or moved while its sink is in use.
struct Recorder {
  std::vector<Report> reports;
  // The key and type given to the sink have to come back unchanged with each report.
  CodeProgress sink{"key", 7, [this](const std::string& key, int type, std::int64_t a, std::int64_t b) {
                      EXPECT_EQ(key, "key");
                      EXPECT_EQ(type, 7);
                      reports.push_back({a, b});
                    }};
};

// Holds the paths the tests share. The output folder is not created here, so a test can take its
// absence as proof that nothing was written.
class UpkTest : public testing_support::EngineFixture {
 protected:
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order of their declaration.
  TempDir tmp;
  std::string src = tmp / "src";
  std::string out = tmp / "out";
  std::string upk = tmp / "x.upk";

  Bytes Pack(CodeProgress* progress = nullptr) {
    // Lets a test that wrote no source files pack an empty folder, where PackFolder would throw on
    // a missing one.
    fs::create_directories(src);
    MyPackRes::PackFolder(src, upk, progress);
    return ReadAll(upk);
  }
  // Extraction runs from a file and from memory; both must agree.
  void ExtractBothWays(const std::function<void(const std::string& outFolder)>& check) {
    // Each way gets a folder of its own, so files from the first run cannot hide a failure of the
    // second.
    UPKExtra::ExtraUPK(upk, out + "-file", nullptr);
    check(out + "-file");
    UPKExtra::ExtraUPKFromBytes(ReadAll(upk), out + "-bytes", nullptr);
    check(out + "-bytes");
  }
};

TEST_F(UpkTest, WorkedExampleHasTheDocumentedBytes) {
  tmp.Write("src/a.txt", "abc");
  tmp.Write("src/sub/b.bin", "");
  Recorder packing;
  Bytes archive = Pack(&packing.sink);

  // The table takes 4 + (16 + 5) + (16 + 9) = 50 bytes, so a.txt starts at 50 and b.bin at 50 + 3
  // = 53. That is also the end of the archive, which is valid for an entry of size 0.
  Bytes expected = {2, 0, 0, 0,                                      // count
                    0, 0, 0, 0, 50, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0,  // id 0, start 50, size 3, L 5
                    'a', '.', 't', 'x', 't',                          //
                    1, 0, 0, 0, 53, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0,  // id 1, start 53, size 0, L 9
                    's', 'u', 'b', '/', 'b', '.', 'b', 'i', 'n',      //
                    'a', 'b', 'c'};
  EXPECT_EQ(archive, expected);
  // The empty b.bin causes no report while packing.
  EXPECT_EQ(packing.reports, (std::vector<Report>{{3, 3}}));
  EXPECT_TRUE(Logged(engine::LogType::Info, "文件数量 : 2"));
  EXPECT_TRUE(Logged(engine::LogType::Info, "文件总大小 : 3"));

  // Two files give three reports: one per entry from the table pass, then a single one from the
  // data pass, since b.bin has no bytes to write.
  Recorder extracting;
  UPKExtra::ExtraUPK(upk, out, &extracting.sink);
  EXPECT_EQ(FilesBelow(out), (std::set<std::string>{"a.txt", "sub/b.bin"}));
  EXPECT_EQ(tmp.Read("out/a.txt"), "abc");
  EXPECT_EQ(fs::file_size(out + "/sub/b.bin"), 0u);
  // Table pass: (running total, entry size); data pass: (total, written).
  EXPECT_EQ(extracting.reports, (std::vector<Report>{{3, 3}, {3, 0}, {3, 3}}));
  EXPECT_TRUE(Logged(engine::LogType::Debug, "filecount=2"));
}

// The four bytes are the count alone. Extracting such an archive succeeds without even creating
// the output folder.
TEST_F(UpkTest, EmptyFolderPacksToFourBytesAndExtractsToNothing) {
  EXPECT_EQ(Pack(), (Bytes{0, 0, 0, 0}));
  ExtractBothWays([](const std::string& folder) { EXPECT_FALSE(fs::exists(folder)); });
}

TEST_F(UpkTest, TreeRoundTripsWithUtf8PathsAndWithoutMetaFiles) {
  std::string big(5000, '\0');
  // The pattern holds zero bytes and values above 127 and repeats every 251 bytes, so text
  // handling or a block written at the wrong place would change the content.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7919 % 251);
  tmp.Write("src/数据/文件.txt", "ü");
  tmp.Write("src/big.bin", big);
  tmp.Write("src/big.bin.meta", "editor data");
  tmp.Write("src/deep/er/x.meta", "editor data");
  tmp.Write("src/deep/er/y", "y");
  Pack();

  auto table = UPKExtra::ReadTable(upk);
  // Five files were written and the two .meta files are left out. ASSERT stops the test here,
  // because the lines below index three entries.
  ASSERT_EQ(table.size(), 3u);
  // Entries are expected in byte order of their paths, which puts the UTF-8 name after the ASCII
  // ones.
  EXPECT_EQ(table[0].m_Path, "big.bin");
  EXPECT_EQ(table[1].m_Path, "deep/er/y");
  EXPECT_EQ(table[2].m_Path, "数据/文件.txt");
  EXPECT_EQ(table[2].m_PathLength, 17);  // bytes of UTF-8, not 7 characters
  // The size counts bytes too: "ü" takes two in UTF-8.
  EXPECT_EQ(table[2].m_Size, 2);

  ExtractBothWays([&](const std::string& folder) {
    EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"big.bin", "deep/er/y", "数据/文件.txt"}));
    EXPECT_EQ(*engine::files::ReadText(folder + "/big.bin"), big);
    EXPECT_EQ(*engine::files::ReadText(folder + "/数据/文件.txt"), "ü");
  });
}

TEST_F(UpkTest, ExtractingOverExistingFilesReplacesThemWhole) {
  tmp.Write("src/a.txt", "abc");
  Pack();
  // The old content is longer than the new, so writing over it without cutting it off would leave
  // a visible tail.
  tmp.Write("out/a.txt", "a much longer old content");
  tmp.Write("out/keep.txt", "not in the archive");
  UPKExtra::ExtraUPK(upk, out, nullptr);
  EXPECT_EQ(tmp.Read("out/a.txt"), "abc");
  EXPECT_EQ(FilesBelow(out), (std::set<std::string>{"a.txt", "keep.txt"}));  // no beside files left
}

TEST_F(UpkTest, EntriesThatWouldLeaveTheOutputFolderRefuseTheArchive) {
  const std::string outside = tmp / "evil.txt";
  // The paths climb out directly or through a subfolder, are absolute, use a backslash or a drive
  // prefix, or name a folder or nothing instead of a file.
  struct Case {
    std::string path;
  } cases[] = {{"../evil.txt"}, {"sub/../../evil.txt"}, {outside}, {"..\\evil.txt"}, {"sub/.."},
               {"dir/"},        {"dir/."},                {""},        {"C:evil"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A harmless entry first: nothing at all may be written.
    Bytes archive = Archive({{0, "fine.txt", "ok"}, {1, c.path, "evil"}});
    try {
      UPKExtra::ExtraUPKFromBytes(archive, out, nullptr);
      ADD_FAILURE() << "extracted";
    } catch (const UpkError& e) {
      // The message has to quote the path as it stands in the archive, so that the bad entry can
      // be found.
      EXPECT_NE(std::string(e.what()).find("\"" + c.path + "\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(outside));
    // The harmless entry comes first in the table, so a missing output folder shows that the paths
    // are checked before writing starts. It also leaves the next case a clean start.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(UpkTest, LinkInsideTheOutputFolderCannotCarryFilesOut) {
  fs::create_directories(out);
  fs::create_directories(tmp / "elsewhere");
  // The path link/x.txt looks harmless as text; only the link on the disk leads out of the output
  // folder, so a check of the string alone would accept it.
  fs::create_directory_symlink(tmp / "elsewhere", out + "/link");
  Bytes archive = Archive({{0, "link/x.txt", "x"}});
  EXPECT_THROW(UPKExtra::ExtraUPKFromBytes(archive, out, nullptr), UpkError);
  EXPECT_TRUE(FilesBelow(tmp / "elsewhere").empty());
}

TEST_F(UpkTest, RepeatedIdRefusesTheArchiveBeforeAnyFileIsWritten) {
  Bytes archive = Archive({{0, "a.txt", "a"}, {1, "b.txt", "b"}, {0, "c.txt", "c"}});
  try {
    UPKExtra::ExtraUPKFromBytes(archive, out, nullptr);
    ADD_FAILURE() << "extracted";
  } catch (const UpkError& e) {
    // The message numbers entries by their position in the table, 2 and 0, apart from the id they
    // share.
    EXPECT_STREQ(e.what(), "entry 2 \"c.txt\": id 0 repeats the id of entry 0 \"a.txt\"");
  }
  EXPECT_FALSE(fs::exists(out));
}

// Only ids must be unique. A repeated path is accepted, and because entries are written in table
// order the last one stands.
TEST_F(UpkTest, SamePathUnderTwoIdsKeepsTheLaterContent) {
  UPKExtra::ExtraUPKFromBytes(Archive({{0, "a.txt", "first"}, {1, "a.txt", "second"}}), out, nullptr);
  EXPECT_EQ(tmp.Read("out/a.txt"), "second");
}

TEST_F(UpkTest, TruncatedArchiveStopsAtTheEntryWithoutPaddingOrLeftovers) {
  tmp.Write("src/a.txt", "abc");
  tmp.Write("src/big.bin", std::string(3000, 'x'));
  tmp.Write("src/c.txt", "never reached");
  Bytes archive = Pack();
  auto table = UPKExtra::ReadTableFromBytes(archive);
  // Makes sure that the entry cut below really is the 3000-byte file.
  ASSERT_EQ(table[1].m_Path, "big.bin");
  // Keeps the table, a.txt and the first 2000 bytes of big.bin; c.txt is lost entirely. The table
  // is intact, so the fault appears only when the data is read.
  archive.resize(static_cast<std::size_t>(table[1].m_StartPos) + 2000);
  {
    // The inner block closes the stream, so the shortened archive is fully written before it is
    // extracted.
    std::ofstream f(upk, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  }
  // Old content at the target shows whether a broken entry replaces a file that was already there.
  tmp.Write("out-file/big.bin", "old big");
  tmp.Write("out-bytes/big.bin", "old big");

  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "bytes");
    const std::string folder = out + (fromFile ? "-file" : "-bytes");
    try {
      if (fromFile)
        UPKExtra::ExtraUPK(upk, folder, nullptr);
      else
        UPKExtra::ExtraUPKFromBytes(archive, folder, nullptr);
      ADD_FAILURE() << "extracted";
    } catch (const UpkError& e) {
      EXPECT_STREQ(e.what(), "entry \"big.bin\": archive ends after 2000 of 3000 bytes");
    }
    // The entry before stays; the broken one never replaces what was there.
    EXPECT_EQ(FilesBelow(folder), (std::set<std::string>{"a.txt", "big.bin"}));
    EXPECT_EQ(*engine::files::ReadText(folder + "/a.txt"), "abc");
    EXPECT_EQ(*engine::files::ReadText(folder + "/big.bin"), "old big");
  }
}

TEST_F(UpkTest, DamagedTablesAreErrorsNotHugeAllocations) {
  // Takes the archive by value, so each case changes its own copy and "good" stays as it is.
  auto withInt = [](Bytes archive, std::size_t at, std::int32_t value) {
    engine::StoreLittle(archive.data() + at, value);
    return archive;
  };
  // In these 28 bytes the count is at offset 0, the start at 8, the size at 12 and the path length
  // at 16; the cases below overwrite these numbers. Cut to 12 bytes, the archive cannot hold even
  // the 16 fixed bytes of its one entry.
  const Bytes good = Archive({{0, "a.txt", "abc"}});
  struct Case {
    const char* name;
    Bytes archive;
    const char* message;
  } cases[] = {
      {"empty", {}, "archive too short for its entry count"},
      {"huge count", withInt(good, 0, 0x7fffffff), "entry count 2147483647 does not fit an archive of 28 bytes"},
      {"negative count", withInt(good, 0, -1), "entry count -1 does not fit an archive of 28 bytes"},
      {"table cut", Bytes(good.begin(), good.begin() + 12), "entry count 1 does not fit an archive of 12 bytes"},
      {"huge path length", withInt(good, 16, 0x7fffffff), "entry 0: path length 2147483647 runs past the archive"},
      {"negative size", withInt(good, 12, -5), "entry 0 \"a.txt\": negative start or size"},
      {"negative start", withInt(good, 8, -1), "entry 0 \"a.txt\": negative start or size"},
  };
  // Each message names the number that does not fit, which shows that it was compared with the
  // archive's length and not used to reserve memory.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      UPKExtra::ExtraUPKFromBytes(c.archive, out, nullptr);
      ADD_FAILURE() << "extracted";
    } catch (const UpkError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(UpkTest, MissingFolderOrArchiveIsRaised) {
  // A missing source must not leave an empty archive behind, as that would look like a packed
  // empty folder.
  EXPECT_THROW(MyPackRes::PackFolder(tmp / "missing", upk, nullptr), std::runtime_error);
  EXPECT_FALSE(fs::exists(upk));
  EXPECT_THROW(UPKExtra::ExtraUPK(tmp / "missing.upk", out, nullptr), std::system_error);
}

TEST_F(UpkTest, ExtractionRemovesWhatAKilledRunLeftBesideItsFiles) {
  // Beside files carry the id of the process that wrote them: one id belongs to a process that has
  // ended, the other to this running test.
  const std::string ended = std::to_string(testing_support::EndedProcessId());
  const std::string running = std::to_string(::getpid());
  tmp.Write("out/a.txt.tmp-" + ended + "-0", "half of a");
  tmp.Write("out/sub/deep/b.lua.tmp-" + ended + "-4", "half of b");
  tmp.Write("out/c.bin.download-" + ended + "-2", "half a download");
  tmp.Write("out/d.txt.tmp-" + running + "-1", "a running writer's");
  tmp.Write("out/notes.tmp-x-1", "not a beside file");
  UPKExtra::ExtraUPKFromBytes(Archive({{0, "a.txt", "abc"}}), out, nullptr);
  // Leftovers of the ended process go, also in subfolders the archive does not mention. The
  // running writer's file stays, and so does notes.tmp-x-1, which has no process id in its name.
  EXPECT_EQ(FilesBelow(out), (std::set<std::string>{"a.txt", "d.txt.tmp-" + running + "-1", "notes.tmp-x-1"}));
  EXPECT_EQ(tmp.Read("out/a.txt"), "abc");
}

// The version record written after extraction must never name files a power
// loss could still take: none of their bytes waits in the page cache.
TEST_F(UpkTest, ExtractedFilesAreOnTheDiskWhenExtractionReturns) {
  // Where unwritten pages cannot be observed, the check below would pass without proving anything.
  if (!testing_support::UnwrittenPagesShowIn(tmp.path())) GTEST_SKIP() << "the page cache does not show flushes here";
  tmp.Write("src/a.lua", std::string(10000, 'a'));
  tmp.Write("src/sub/b.json", std::string(300, 'b'));
  tmp.Write("src/sub/deeper/c.png", std::string(70000, 'c'));
  Pack();
  UPKExtra::ExtraUPK(upk, out, nullptr);
  for (const auto& name : FilesBelow(out))
    EXPECT_EQ(testing_support::HasUnwrittenPages(out + "/" + name), false) << name;
}

// Extraction that meets a full disk, a read-only folder or a file in the way
// throws, and every file that was there stays whole, with nothing beside it.
TEST_F(UpkTest, AFileSystemFaultThrowsAndKeepsTheOldFilesWhole) {
  testing_support::PrivateMounts mounts;
  // Mounting may not be permitted here; the cases that need it are then passed over and the rest
  // still run.
  const bool mounting = mounts.Enter();
  // big.bin has 131,072 bytes and the small disk mounted below 65,536, so a.txt fits, big.bin does
  // not, and c.txt is never reached.
  const Bytes archive =
      Archive({{0, "a.txt", "abc"}, {1, "sub/big.bin", std::string(128 << 10, 'n')}, {2, "c.txt", "c"}});
  struct Case {
    std::string name;
    bool mounted;
    std::map<std::string, std::string> before;  // below the output folder
    std::set<std::string> after;
  } cases[] = {
      {"disk full", true, {{"sub/big.bin", "old big"}}, {"a.txt", "sub/big.bin"}},
      {"read-only folder", true, {{"a.txt", "old a"}}, {"a.txt"}},
      {"a file where a folder should be", false, {{"sub", "a plain file"}}, {"a.txt", "sub"}},
  };
  for (const auto& c : cases) {
    if (c.mounted && !mounting) continue;
    SCOPED_TRACE(c.name);
    const std::string folder = tmp / c.name;
    if (c.mounted) mounts.MountTmpfs(folder, 64 << 10);
    // The old files go in after the mount, which would otherwise cover them, and before the folder
    // turns read-only, which would refuse them.
    for (const auto& [path, content] : c.before) tmp.Write(c.name + "/" + path, content);
    if (c.name == "read-only folder") mounts.MakeReadOnly(folder);

    // Faults of the file system arrive as std::system_error, faults of the archive itself as
    // UpkError.
    EXPECT_THROW(UPKExtra::ExtraUPKFromBytes(archive, folder, nullptr), std::system_error);
    EXPECT_EQ(FilesBelow(folder), c.after);
    for (const auto& [path, content] : c.before)
      EXPECT_EQ(*engine::files::ReadText(folder + "/" + path), content) << path;
  }
  // The output folder itself a file.
  tmp.Write("plain", "a plain file");
  EXPECT_THROW(UPKExtra::ExtraUPKFromBytes(archive, tmp / "plain", nullptr), std::system_error);
  EXPECT_EQ(tmp.Read("plain"), "a plain file");
  // Comes last so that the cases without mounts have been checked by then; the skip records that
  // the others were not.
  if (!mounting) GTEST_SKIP() << "full and read-only disks not tried: " << mounts.why();
}

}  // namespace
