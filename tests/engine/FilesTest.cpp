#include "engine/io/Files.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

#include "support/Durability.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Every entry below `root`, relative, folders marked with a trailing "/".
std::set<std::string> Below(const std::string& root) {
  std::set<std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root))
    out.insert(e.path().lexically_relative(root).generic_string() + (e.is_directory() ? "/" : ""));
  return out;
}

// Beside files of a killed writer go; everything else stays, whatever it
// looks like: a running writer's, other forms, folders and links.
TEST(BesideFiles, OnlyOurFormsLeftByAnEndedProcessAreRemoved) {
  TempDir tmp;
  const std::string ended = std::to_string(testing_support::EndedProcessId());
  const std::string running = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"a.cfg.tmp-" + ended + "-0", true},
      {"a.cfg.download-" + ended + "-12", true},
      {"b.tmp-" + ended + "-0", true},
      {"c.tmp-99999999999999999999-1", true},  // no process can have that pid
      {"a.cfg.tmp-" + running + "-0", false},  // this process may still rename it
      {"a.cfg.tmp-1-0", false},                 // pid 1 always runs
      {".tmp-" + ended + "-0", false},
      {"a.cfg.tmp-" + ended, false},
      {"a.cfg.tmp-" + ended + "-", false},
      {"a.cfg.tmp--0", false},
      {"a.cfg.tmp-" + ended + "-0.bak", false},
      {"a.cfg.tmp-" + ended + "-0x", false},
      {"a.cfg.tmp-x" + ended + "-0", false},
      {"a.cfg.temp-" + ended + "-0", false},
      {"a.cfg.TMP-" + ended + "-0", false},
      {"a.cfg.tmp" + ended + "-0", false},
      {"a.cfg", false},
  };
  std::set<std::string> kept;
  for (const auto& c : cases) {
    tmp.Write(c.name, "x");
    if (!c.removed) kept.insert(c.name);
  }
  fs::create_directories(tmp / ("folder.tmp-" + ended + "-0"));
  fs::create_symlink(tmp / "a.cfg", tmp / ("link.tmp-" + ended + "-0"));
  tmp.Write("sub/d.tmp-" + ended + "-3", "x");
  kept.insert({"folder.tmp-" + ended + "-0/", "link.tmp-" + ended + "-0", "sub/"});

  engine::files::RemoveStaleBesideFiles(tmp.path(), false);
  auto expected = kept;
  expected.insert("sub/d.tmp-" + ended + "-3");
  EXPECT_EQ(Below(tmp.path()), expected) << "only the folder itself without recursion";

  engine::files::RemoveStaleBesideFiles(tmp.path(), true);
  EXPECT_EQ(Below(tmp.path()), kept);
  EXPECT_EQ(tmp.Read("a.cfg"), "x") << "the link's target";
}

// A record write that fails throws and leaves the folder as it was: the old
// record whole under its name, nothing beside it.
TEST(WriteAtomic, AFailedWriteThrowsAndKeepsTheOldFileWhole) {
  TempDir tmp;
  testing_support::PrivateMounts mounts;
  const bool mounting = mounts.Enter();
  const std::string big(256 << 10, 'n');
  struct Case {
    std::string name;
    bool mounted;
    std::string folder;  // below tmp: the mount, or where the old record is
    std::string target;  // below tmp
  } cases[] = {
      {"disk full", true, "full", "full/record.cfg"},
      {"read-only folder", true, "readonly", "readonly/record.cfg"},
      {"missing folder", false, "", "absent/record.cfg"},
      {"a file where the folder should be", false, "", "plain/record.cfg"},
  };
  tmp.Write("plain", "a plain file");
  for (const auto& c : cases) {
    if (c.mounted && !mounting) continue;
    SCOPED_TRACE(c.name);
    if (c.mounted) {
      mounts.MountTmpfs(tmp / c.folder, 64 << 10);
      tmp.Write(c.target, "old record");
      if (c.name == "read-only folder") mounts.MakeReadOnly(tmp / c.folder);
    }
    const auto before = Below(tmp.path());
    EXPECT_THROW(engine::files::WriteAtomic(tmp / c.target, big), std::system_error);
    EXPECT_EQ(Below(tmp.path()), before);
    if (c.mounted) {
      EXPECT_EQ(tmp.Read(c.target), "old record");
    }
  }
  if (!mounting) GTEST_SKIP() << "full and read-only disks not tried: " << mounts.why();
}

// A disk whose flush of a file, or of a folder, fails; each flush the file
// asks for is recorded with what the target held at that moment.
class RecordingSync final : public engine::files::DiskSync {
 public:
  RecordingSync(std::string target, bool fileFails, bool folderFails)
      : target_(std::move(target)), fileFails_(fileFails), folderFails_(folderFails) {}
  void SyncFile(int fd, const std::string& path) const override {
    seen += "file(" + Target() + ") ";
    if (fileFails_) throw std::system_error(EIO, std::generic_category(), "cannot flush " + path);
    DiskSync::SyncFile(fd, path);
  }
  void SyncFolder(const std::string& folder) const override {
    seen += "folder(" + Target() + ")";
    if (folderFails_) throw std::system_error(EIO, std::generic_category(), "cannot flush " + folder);
    DiskSync::SyncFolder(folder);
  }
  mutable std::string seen;

 private:
  std::string Target() const { return engine::files::ReadText(target_).value_or("none"); }
  std::string target_;
  bool fileFails_, folderFails_;
};

// The file is flushed before it is renamed over its target, the folder
// after; a failed flush is an error, and before the rename it leaves the
// old content under the name and nothing beside it.
TEST(ReplacingFile, FlushesTheFileBeforeTheRenameAndReportsAFailedFlush) {
  struct Case {
    std::string name;
    bool fileFails, folderFails;
    std::string seen;   // the flushes, with the target's content at each
    std::string after;  // the target's content after Commit
  } cases[] = {
      {"both flushes work", false, false, "file(old) folder(new)", "new"},
      {"the file's flush fails", true, false, "file(old) ", "old"},
      {"the folder's flush fails", false, true, "file(old) folder(new)", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    tmp.Write("record.cfg", "old");
    RecordingSync sync(tmp / "record.cfg", c.fileFails, c.folderFails);
    {
      engine::files::ReplacingFile file(tmp / "record.cfg", &sync);
      file.Write("new", 3);
      if (c.fileFails || c.folderFails)
        EXPECT_THROW(file.Commit(), std::system_error);
      else
        file.Commit();
    }
    EXPECT_EQ(sync.seen, c.seen);
    EXPECT_EQ(tmp.Read("record.cfg"), c.after);
    EXPECT_EQ(Below(tmp.path()), std::set<std::string>{"record.cfg"});
  }
}

int startedWriting = -1;  // the pipe the killed child tells on

// Reached once the child's file holds as much as its size limit lets it:
// it says so and waits, in the middle of the write, to be killed.
void OnFileTooLarge(int) {
  char byte = 'w';
  [[maybe_unused]] auto n = ::write(startedWriting, &byte, 1);
  for (;;) ::pause();
}

// A child writes a 16 MiB record and is killed when 1 MiB of it is written:
// the record's name holds the old content whole, or nothing, never part of
// the new one; the next write removes what the child left beside it.
TEST(WriteAtomic, AWriterKilledMidWayLeavesTheOldFileOrNothing) {
  const std::string content(16 << 20, 'n');
  for (bool hadRecord : {true, false}) {
    SCOPED_TRACE(hadRecord ? "over an old record" : "no record before");
    TempDir tmp;
    const std::string path = tmp / "record.cfg";
    if (hadRecord) engine::files::WriteAtomic(path, "old record");

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      startedWriting = pipe[1];
      struct sigaction action {};
      action.sa_handler = OnFileTooLarge;
      ::sigaction(SIGXFSZ, &action, nullptr);
      const rlimit limit{1 << 20, 1 << 20};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      try {
        engine::files::WriteAtomic(path, content);
      } catch (...) {
      }
      ::_exit(1);  // not reached: the write never ends
    }
    ::close(pipe[1]);
    pollfd started{pipe[0], POLLIN, 0};
    const bool writing = ::poll(&started, 1, 60'000) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    ASSERT_TRUE(writing) << "the child never started writing";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    std::map<std::string, std::uintmax_t> sizes;
    for (auto& e : fs::directory_iterator(tmp.path())) sizes[e.path().filename().string()] = e.file_size();
    const std::string left = "record.cfg.tmp-" + std::to_string(child) + "-";
    ASSERT_EQ(sizes.size(), hadRecord ? 2u : 1u);
    EXPECT_TRUE(sizes.rbegin()->first.starts_with(left)) << sizes.rbegin()->first;
    EXPECT_EQ(sizes.rbegin()->second, 1u << 20) << "killed mid-way";
    if (hadRecord)
      EXPECT_EQ(tmp.Read("record.cfg"), "old record");
    else
      EXPECT_FALSE(fs::exists(path));

    engine::files::WriteAtomic(path, "new record");
    EXPECT_EQ(Below(tmp.path()), std::set<std::string>{"record.cfg"});
    EXPECT_EQ(tmp.Read("record.cfg"), "new record");
  }
}

}  // namespace
