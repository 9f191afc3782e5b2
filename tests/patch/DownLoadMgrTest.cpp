#include "patch/DownLoadMgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/HttpTestServer.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Callable.h"
#include "engine/reflect/Variant.h"
#include "support/Durability.h"
#include "support/EngineFixture.h"
#include "support/PrivateMounts.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::LogType;
using engine::Variant;
using Holmfast::DownLoadMgr;
using testing_support::EngineFixture;
using testing_support::Gate;
using testing_support::TempDir;
using testing_support::TestHttpServer;

// One call of the end callback. The tests pin three states: 0 when the file was written, 1 when
// the download failed and 2 when it arrived but could not be written. The defaulted equality lets
// whole sequences of ends be compared at once.
struct End {
  std::int64_t state;
  std::string message;
  std::int64_t remaining;
  std::string url;
  bool operator==(const End&) const = default;
};

// GoogleTest picks this up to print an End in a failed comparison; without it the failure would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const End& e) {
  return out << "{" << e.state << ", \"" << e.message << "\", " << e.remaining << ", " << e.url << "}";
}

// A body whose first `before` bytes are sent at once and the rest when the
// test opens its gate, so a download can be held at a known fraction.
struct HeldBody {
  std::string body;
  std::size_t before;
  // Waited on by a server thread and opened by the test, or by the fixture's destructor if the
  // test never does.
  Gate gate;
};

// Scripts' view of the download manager against a loopback HTTP server.
class DownLoadScript : public EngineFixture {
 private:
  // Declared before the server, so the server's threads have stopped
  // before what they read is destroyed.
  std::mutex mutex_;
  // Guarded by mutex_, because handlers append from server threads while the test reads.
  std::vector<std::string> requests_;
  // Has no lock: Hold() fills it before Start(), and handlers only look names up. The unique_ptr
  // keeps each body at a fixed address, so references given to tests and pointers taken by
  // handlers stay valid.
  std::map<std::string, std::unique_ptr<HeldBody>> held_;

 protected:
  DownLoadScript() {
    // The batch state is shared by the whole process.
    DownLoadMgr::batch().taskFlag = "patch";
    DownLoadMgr::batch().m_update_all_bytes = 0;
    DownLoadMgr::batch().m_DownloadCnt = 0;
    DownLoadMgr::batch().m_update_cur_bytes = 0;
    DownLoadMgr::batch().m_Last_bytes = 0;
    dir = tmp / "patch";
    fs::create_directories(dir);
  }
  ~DownLoadScript() override {
    for (auto& [name, held] : held_) held->gate.Open();
  }

  // Declare held bodies, then start the server.
  HeldBody& Hold(const std::string& name, std::string body, std::size_t before) {
    auto& slot = held_[name];
    slot = std::make_unique<HeldBody>();
    slot->body = std::move(body);
    slot->before = before;
    return *slot;
  }
  void Start() {
    auto& r = server.routes();
    // The body for /file/b is "content of b", 12 bytes, whatever size the task announced. Tests
    // that announce 4 still expect success, so the announced size serves the progress figures and
    // is not a check on the body.
    r.Get(R"(/file/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      Received(req.path);
      res.set_content("content of " + req.matches[1].str(), "application/octet-stream");
    });
    r.Get("/missing", [this](const httplib::Request& req, httplib::Response& res) {
      Received(req.path);
      res.status = 404;
      res.set_content("no such patch", "text/plain");
    });
    // 256 KiB, four times the 64 KiB file system used for the full-disk case.
    r.Get("/big", [this](const httplib::Request& req, httplib::Response& res) {
      Received(req.path);
      res.set_content(std::string(256 << 10, 'p'), "application/octet-stream");
    });
    // Announces 100 bytes, sends 10, then drops the connection.
    r.Get("/cut", [this](const httplib::Request& req, httplib::Response& res) {
      Received(req.path);
      res.set_content_provider(100, "application/octet-stream",
                               [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // The first call sends 10 bytes; the next comes with offset 10
                                 // and returns false, which makes httplib give up on the response
                                 // with 90 announced bytes unsent.
                                 if (offset == 0) return sink.write("0123456789", 10);
                                 return false;
                               });
    });
    r.Get(R"(/held/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      Received(req.path);
      // Throws if the name was not declared, so Hold() must come before the request.
      HeldBody* held = held_.at(req.matches[1].str()).get();
      res.set_content_provider(held->body.size(), "application/octet-stream",
                               [held](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // httplib calls the provider until the full length is written.
                                 // For "AAAA" with before = 1, the first call sends one byte; the
                                 // second arrives with offset 1, waits for the gate and sends the
                                 // other three. With before = 0 the first call goes straight to
                                 // the gate.
                                 if (offset == 0 && held->before > 0) return sink.write(held->body.data(), held->before);
                                 held->gate.Wait();
                                 return sink.write(held->body.data() + offset, held->body.size() - offset);
                               });
    });
    server.Start();
  }

  // A batch as scripts announce it.
  static void Batch(float allbyes, std::int32_t downloadCount) {
    DownLoadMgr::set_allbyes(allbyes);
    DownLoadMgr::set_downloadCount(downloadCount);
  }
  // Passing a flag other than the current taskFlag makes the task belong to another batch.
  void Add(const std::string& path, const std::string& file, std::int32_t size, const std::string& flag = "patch") {
    DownLoadMgr::AddTask(flag, server.Url(path), dir + "/" + file, size, doingFun, endFun);
  }

  std::vector<std::string> Requests() {
    // Returns a copy made under the lock, so callers can compare it while handlers keep appending.
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool WasRequested(const std::string& path) {
    auto r = Requests();
    return std::find(r.begin(), r.end(), path) != r.end();
  }
  // Lists the direct entries of dir, subdirectories included. A set makes comparisons independent
  // of directory order, and a leftover partial file shows up as an extra name.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }
  // A call scripts would have seen with the byte counts (current, total).
  bool Saw(std::int64_t current, std::int64_t total) const {
    return std::find(doing.begin(), doing.end(), std::pair{current, total}) != doing.end();
  }
  DownLoadMgr& mgr() { return *DownLoadMgr::instance(); }

  TempDir tmp;
  std::string dir;
  TestHttpServer server;
  std::vector<std::pair<std::int64_t, std::int64_t>> doing;
  std::vector<End> ends;

  engine::CallablePtr doingFun = engine::MakeCallable([this](std::span<const Variant> args) {
    doing.emplace_back(args[0].AsInteger(), args[1].AsInteger());
    return std::vector<Variant>{};
  });
  // Argument order is state, message, files remaining, url, matching the fields of End.
  engine::CallablePtr endFun = engine::MakeCallable([this](std::span<const Variant> args) {
    ends.push_back({args[0].AsInteger(), args[1].AsString(), args[2].AsInteger(), args[3].AsString()});
    return std::vector<Variant>{};
  });

 private:
  // Called on server threads by every route before it answers.
  void Received(const std::string& path) {
    std::lock_guard lock(mutex_);
    requests_.push_back(path);
  }
};

TEST_F(DownLoadScript, TasksRunOneAfterAnotherInTheOrderAdded) {
  HeldBody& first = Hold("a", "AAAA", 1);
  Start();
  Batch(8, 2);
  Add("/held/a", "a.bin", 4);
  Add("/file/b", "b.bin", 4);

  EXPECT_TRUE(mgr().working());
  // The running task has already left the queue, so of two added tasks one is counted.
  EXPECT_EQ(mgr().queuedTasks().size(), 1u) << "the second waits for the first";
  FramesUntil([&] { return WasRequested("/held/a"); });
  // Extra frames give the second task a chance to start too early; without them the next check
  // could pass merely by being quick.
  Frames(3);
  EXPECT_EQ(Requests(), std::vector<std::string>{"/held/a"});

  first.gate.Open();
  FramesUntil([&] { return ends.size() == 2; });
  EXPECT_EQ(Requests(), (std::vector<std::string>{"/held/a", "/file/b"}));
  // Remaining is counted down from the announced 2: 1 after the first file, 0 after the second.
  EXPECT_EQ(ends, (std::vector<End>{{0, "", 1, server.Url("/held/a")}, {0, "", 0, server.Url("/file/b")}}));
  EXPECT_EQ(tmp.Read("patch/a.bin"), "AAAA");
  EXPECT_EQ(tmp.Read("patch/b.bin"), "content of b");
  EXPECT_EQ(Files(), (std::set<std::string>{"a.bin", "b.bin"})) << "nothing left beside the targets";
  EXPECT_FALSE(mgr().working());
}

TEST_F(DownLoadScript, ADownloadReplacesTheFileThatWasThere) {
  Start();
  // The old text is 36 bytes and the new one 12, so writing over it in place without truncating
  // would leave a visible tail.
  tmp.Write("patch/b.bin", "old content, longer than the new one");
  Batch(8, 1);
  Add("/file/b", "b.bin", 4);
  FramesUntil([&] { return ends.size() == 1; });
  EXPECT_EQ(ends[0].state, 0);
  EXPECT_EQ(tmp.Read("patch/b.bin"), "content of b");
}

TEST_F(DownLoadScript, ATaskOfAnotherBatchIsNeitherReportedNorWritten) {
  Start();
  Batch(8, 2);
  Add("/file/x", "x.bin", 4, "old");
  Add("/file/y", "y.bin", 4, "old");
  // The request alone is not enough: the routine must also have ended, or the empty callback lists
  // would prove nothing.
  FramesUntil([&] { return WasRequested("/file/x") && engine->routineCount() == 0; });
  Frames(3);  // whatever the dispatcher holds is delivered by now

  EXPECT_TRUE(doing.empty());
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(mgr().working()) << "the queue stands still";
  // A finished task with a foreign flag does not start its successor, so y stays queued until
  // stopAllTask() clears the state.
  EXPECT_EQ(mgr().queuedTasks().size(), 1u);
  EXPECT_EQ(Requests(), std::vector<std::string>{"/file/x"});

  DownLoadMgr::stopAllTask();
  EXPECT_FALSE(mgr().working());
  EXPECT_TRUE(mgr().queuedTasks().empty());
}

// Two files of 800 bytes each held at 3/4 against an announced 1000: the
// second pushes the total past the batch, and scripts see 1000.
TEST_F(DownLoadScript, TheByteTotalNeverPassesTheBatch) {
  HeldBody& first = Hold("a", "AAAA", 3);
  HeldBody& second = Hold("b", "BBBB", 3);
  Start();
  Batch(1000, 2);
  Add("/held/a", "a.bin", 800);
  Add("/held/b", "b.bin", 800);

  // 3 of 4 bytes of an 800-byte task count as 600.
  FramesUntil([&] { return Saw(600, 1000); });
  first.gate.Open();
  // The first file's 800 plus 600 of the second makes 1400, reported as 1000. The second gate is
  // still closed here, so the cap is seen in mid-download.
  FramesUntil([&] { return Saw(1000, 1000); });
  second.gate.Open();
  FramesUntil([&] { return ends.size() == 2; });
  for (auto [current, total] : doing) {
    EXPECT_LE(current, 1000);
    EXPECT_EQ(total, 1000);
  }
}

// 1/10 of 9999 bytes is 999.9: scripts see it truncated, not rounded.
TEST_F(DownLoadScript, ByteCountsAreTruncated) {
  HeldBody& held = Hold("a", "0123456789", 1);
  Start();
  Batch(1000, 1);
  Add("/held/a", "a.bin", 9999);
  FramesUntil([&] { return Saw(999, 1000); });
  // Checked before the gate opens, because the complete 9999 bytes would exceed the batch and
  // could rightly be reported as 1000.
  EXPECT_FALSE(Saw(1000, 1000));
  held.gate.Open();
  FramesUntil([&] { return ends.size() == 1; });
}

// A failed file ends the batch: its end reports 0 files remaining, the file
// after it (already started) still ends, the third never starts. Whatever
// stood at the target before stays whole.
TEST_F(DownLoadScript, AFailedDownloadEndsTheBatchAndLeavesTheTargetAlone) {
  Start();
  struct Case {
    std::string name;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"error status", server.Url("/missing")},
      {"connection dropped mid-body", server.Url("/cut")},
      {"nobody listening", "http://127.0.0.1:" + std::to_string(testing_support::ClosedLoopbackPort()) + "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends, log and directory are reset for each case; the request list is not, so the check on
    // /file/c covers the earlier cases too.
    ends.clear();
    log.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    tmp.Write("patch/a.bin", "the old file");
    Batch(30, 3);
    DownLoadMgr::AddTask("patch", c.url, dir + "/a.bin", 10, doingFun, endFun);
    Add("/file/b", "b.bin", 10);
    Add("/file/c", "c.bin", 10);

    FramesUntil([&] { return ends.size() == 2; });
    Frames(3);
    ASSERT_EQ(ends.size(), 2u);
    // With three files announced, plain counting would give 2 remaining; the failure forces it to
    // 0.
    EXPECT_EQ(ends[0], (End{1, "", 0, c.url}));
    EXPECT_EQ(ends[1].state, 0);
    EXPECT_EQ(ends[1].url, server.Url("/file/b"));
    EXPECT_FALSE(WasRequested("/file/c"));
    EXPECT_TRUE(mgr().queuedTasks().empty());
    EXPECT_TRUE(LoggedContaining(LogType::Error, "down load faild, url=" + c.url + ", error="));
    EXPECT_EQ(tmp.Read("patch/a.bin"), "the old file");
    // The failed download must also remove its partial file, or a third name would appear.
    EXPECT_EQ(Files(), (std::set<std::string>{"a.bin", "b.bin"}));
  }
}

TEST_F(DownLoadScript, AFileThatCannotBeWrittenGivesStateTwo) {
  Start();
  struct Case {
    std::string name;
    std::string target;
    std::set<std::string> files;  // what the folder holds afterwards
  };
  const std::vector<Case> cases = {
      {"missing directory", "absent/a.bin", {}},
      {"target is a directory", "a.bin", {"a.bin"}},
      {"a file where the directory should be", "plain/a.bin", {"plain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends.clear();
    log.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The directory is given content so that it cannot be mistaken for an empty one and swapped
    // for the file.
    if (c.name == "target is a directory") fs::create_directories(dir + "/a.bin/inside");
    if (c.name == "a file where the directory should be") tmp.Write("patch/plain", "a plain file");
    Batch(10, 1);
    Add("/file/a", c.target, 10);

    FramesUntil([&] { return ends.size() == 1; });
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].state, 2);
    const std::string prefix = dir + "/" + c.target + ": ";
    // The message must be longer than the "path: " prefix, so a reason has to follow; its wording
    // depends on the system and is not pinned.
    EXPECT_TRUE(ends[0].message.starts_with(prefix) && ends[0].message.size() > prefix.size()) << ends[0].message;
    EXPECT_EQ(ends[0].remaining, 0);
    EXPECT_FALSE(LoggedContaining(LogType::Error, "down load faild")) << "the download itself succeeded";
    EXPECT_EQ(Files(), c.files);
  }
}

// A full disk or a read-only directory: state 2 with the reason, the old
// file whole, and no partial file left.
TEST_F(DownLoadScript, AFullDiskOrAReadOnlyDirectoryGivesStateTwoAndKeepsTheOldFile) {
  testing_support::PrivateMounts mounts;
  // Private mounts may not be permitted where the tests run, in which case the test is skipped
  // with the reason.
  if (!mounts.Enter()) GTEST_SKIP() << mounts.why();
  Start();
  struct Case {
    std::string name;
    std::string path;
  } cases[] = {{"disk full", "/big"}, {"read-only directory", "/file/a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ends.clear();
    // Add() and Files() both work from dir, so pointing it at the mount moves the whole case
    // there.
    dir = tmp / c.name;
    mounts.MountTmpfs(dir, 64 << 10);
    // Must be written before the directory becomes read-only.
    tmp.Write(c.name + "/a.bin", "the old file");
    if (c.name == "read-only directory") mounts.MakeReadOnly(dir);
    Batch(10, 1);
    Add(c.path, "a.bin", 10);

    FramesUntil([&] { return ends.size() == 1; });
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].state, 2);
    EXPECT_TRUE(ends[0].message.starts_with(dir + "/a.bin: ")) << ends[0].message;
    EXPECT_EQ(tmp.Read(c.name + "/a.bin"), "the old file");
    EXPECT_EQ(Files(), std::set<std::string>{"a.bin"});
  }
  // Shows that the full-disk case got as far as downloading and did not fail earlier.
  EXPECT_TRUE(WasRequested("/big"));
}

// Leftovers are named target, then .download- or .tmp-, then process id and a number. Those of an
// ended process go, even for another target such as b.bin. The one carrying this process's id
// stays, and so does d.bin.download-1, which lacks the second number.
TEST_F(DownLoadScript, ADownloadRemovesWhatAKilledRunLeftInItsDirectory) {
  const std::string ended = std::to_string(testing_support::EndedProcessId());
  const std::string running = std::to_string(::getpid());
  tmp.Write("patch/a.bin.download-" + ended + "-0", "half of a");
  tmp.Write("patch/b.bin.tmp-" + ended + "-3", "half of b");
  tmp.Write("patch/c.bin.download-" + running + "-1", "a running download");
  tmp.Write("patch/d.bin.download-1", "not a beside file");
  Start();
  Batch(4, 1);
  Add("/file/a", "a.bin", 4);
  FramesUntil([&] { return ends.size() == 1; });
  EXPECT_EQ(ends[0].state, 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"a.bin", "c.bin.download-" + running + "-1", "d.bin.download-1"}));
}

TEST_F(DownLoadScript, StopAllTaskLetsTheRunningDownloadFinish) {
  HeldBody& running = Hold("a", "AAAA", 1);
  Start();
  Batch(100, 2);
  Add("/held/a", "a.bin", 4);
  Add("/file/b", "b.bin", 4);
  FramesUntil([&] { return WasRequested("/held/a"); });

  DownLoadMgr::stopAllTask();
  EXPECT_TRUE(mgr().queuedTasks().empty());
  EXPECT_FALSE(mgr().working());
  EXPECT_EQ(DownLoadMgr::batch().m_update_all_bytes, 0);
  EXPECT_EQ(DownLoadMgr::batch().m_DownloadCnt, 0);

  Batch(10, 1);
  Add("/file/c", "c.bin", 4);
  EXPECT_TRUE(mgr().working()) << "a task added after the stop starts at once";
  FramesUntil([&] { return ends.size() == 1; });
  EXPECT_EQ(ends[0].url, server.Url("/file/c"));

  running.gate.Open();
  FramesUntil([&] { return ends.size() == 2; });
  EXPECT_EQ(ends[1].url, server.Url("/held/a"));
  EXPECT_EQ(ends[1].state, 0);
  EXPECT_EQ(tmp.Read("patch/a.bin"), "AAAA");
  EXPECT_FALSE(WasRequested("/file/b"));
}

TEST_F(DownLoadScript, ADownloadCutShortByDestroyingTheManagerLeavesNoFile) {
  // The gate is never opened by this test, so the download cannot complete by itself.
  Hold("a", "AAAA", 1);
  Start();
  tmp.Write("patch/a.bin", "the old file");
  Batch(4, 1);
  Add("/held/a", "a.bin", 4);
  // The partial file exists once the first byte has arrived.
  FramesUntil([&] { return Files().size() == 2; });

  // Destroyed at the end of this frame; the routine goes at the end of the next.
  engine::GameObject::Destroy(mgr().gameObject());
  Frames(2);
  EXPECT_EQ(Files(), std::set<std::string>{"a.bin"});
  EXPECT_EQ(tmp.Read("patch/a.bin"), "the old file");
}

TEST_F(DownLoadScript, ABatchWithoutTotalsIsRefused) {
  // No server: nothing may be requested.
  for (auto [allbyes, count] : std::vector<std::pair<float, std::int32_t>>{{0, 1}, {10, 0}}) {
    // Cleared so that the first pair's error cannot satisfy the second pair's check.
    log.clear();
    Batch(allbyes, count);
    Add("/file/a", "a.bin", 4);
    EXPECT_TRUE(Logged(LogType::Error, "down load task error! please check params!"));
    EXPECT_TRUE(mgr().queuedTasks().empty());
    EXPECT_FALSE(mgr().working());
  }
  EXPECT_EQ(engine->routineCount(), 0u) << "no download started";
}

}  // namespace
