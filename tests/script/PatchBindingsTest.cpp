// Scripts drive the download queue (Holmfast.DownLoadMgr) against a loopback
// HTTP server, and keep the build window's settings (Holmfast.GameBuildCfg).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/HttpTestServer.h"
#include "patch/DownLoadMgr.h"
#include "patch/GameBuildCfg.h"
#include "script/ScriptHostFixture.h"

namespace {

using engine::LogType;
using Holmfast::DownLoadMgr;
using Holmfast::GameBuildCfg;
using testing_support::ScriptHostFixture;
using testing_support::TestHttpServer;

// One check: a Lua expression, and the text Eval must give for it.
struct Case {
  std::string expression;
  std::string expected;
};

// `ends` and `doing` collect the callbacks as text, one entry per call.
constexpr const char* kGame =
    "game = {} function game.Main(k) started = k .. ':0:0' end\n"
    "function errorOf(f, ...) local ok, e = pcall(f, ...) return ok and 'no error' or e end\n"
    "ends, doing = {}, {}\n"
    "function Add(url, path, size)\n"
    "  Holmfast.DownLoadMgr.AddTask('patch', url, path, size,\n"
    "    function(current, total) doing[#doing + 1] = current .. '/' .. total end,\n"
    "    function(state, message, remaining, u)\n"
    "      ends[#ends + 1] = table.concat({state, message, remaining, u}, ' ')\n"
    "    end)\n"
    "end\n";

// Gives each test a loopback server with three kinds of answer: a file at once, a file held
// halfway, and a 404. The scripts' Add queues a download and records its callbacks, so tests read
// the outcome from ends and doing. An entry of ends is state, message, remaining count and
// address, joined by spaces.
class PatchBindingsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    auto& r = server.routes();
    // The word in the address becomes part of the body: /file/b answers "content of b", which is
    // 12 bytes, the size the first test announces for it.
    r.Get(R"(/file/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("content of " + req.matches[1].str(), "application/octet-stream");
    });
    // Half of its twelve bytes at once, the rest once the test opens the gate.
    r.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      // The length of 12 is promised up front and the provider is called again until it is
      // reached. The call at offset 0 sends 6 bytes; the next one blocks a server thread in
      // gate.Wait and then sends the other 6.
      res.set_content_provider(12, "application/octet-stream",
                               [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write("held: ", 6);
                                 gate.Wait();
                                 return sink.write("opened", 6);
                               });
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such patch", "text/plain");
    });
    // The routes are all in place before the server starts to answer.
    server.Start();
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
    // Writing a file into it makes the folder that the downloads are saved to.
    dir.Write("patch/.keep", "");
    // The path ends in a slash, so scripts can append a bare file name. The / operator binds
    // tighter than +, so the path is formed before the quotes are joined to it.
    Run("patchDir = '" + dir / "patch" + "/'");
  }

  void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
  // A Lua string literal of the server's address for `path`.
  std::string Url(const std::string& path) { return "'" + server.Url(path) + "'"; }

  // Runs before the members are destroyed. A test that ends early may leave a request waiting at
  // the gate, and the server could not finish while its handler is blocked.
  ~PatchBindingsTest() override { gate.Open(); }

  // Declared before the server, so it is destroyed after it: the /held handler uses the gate
  // through this.
  testing_support::Gate gate;
  TestHttpServer server;
};

TEST_F(PatchBindingsTest, AScriptRunsABatchAndHearsItsBytesAndEveryEnd) {
  // The batch is announced before the first Add, which would be refused otherwise. The byte total
  // of 24 is the sum of the two sizes of 12.
  Run("local mgr = Holmfast.DownLoadMgr\n"
      "mgr.taskFlag = 'patch'; mgr.allbyes = 24; mgr.downloadCount = 2\n"
      "Add(" + Url("/held") + ", patchDir .. 'a.bin', 12)\n"
      "Add(" + Url("/file/b") + ", patchDir .. 'b.bin', 12)");
  EXPECT_EQ(DownLoadMgr::batch().taskFlag, "patch");
  EXPECT_EQ(DownLoadMgr::batch().m_update_all_bytes, 24);
  EXPECT_EQ(DownLoadMgr::batch().m_DownloadCnt, 2);
  // Half of the first file is half of its size in bytes of the batch.
  ASSERT_TRUE(FramesUntil([&] { return Eval("doing[#doing]") == "6/24"; }));
  // The second file has not ended either, although its route never waits: it is queued behind the
  // held one.
  EXPECT_EQ(Eval("#ends"), "0");
  gate.Open();
  ASSERT_TRUE(FramesUntil([&] { return Eval("#ends") == "2"; }));
  // The two spaces after the state are there because the message between them is empty. The
  // remaining count falls from the announced 2 to 1 and then to 0.
  Expect({
      {"ends[1]", "0  1 " + server.Url("/held")},
      {"ends[2]", "0  0 " + server.Url("/file/b")},
  });
  EXPECT_EQ(dir.Read("patch/a.bin"), "held: opened");
  EXPECT_EQ(dir.Read("patch/b.bin"), "content of b");
}

TEST_F(PatchBindingsTest, AddTaskIsRefusedUntilTheBatchIsAnnounced) {
  // The three rounds announce nothing, only the bytes, and only the file count. stopAllTask clears
  // the settings at the start of each round; without it, the bytes of the second round and the
  // count of the third would add up to a complete announcement.
  for (const char* announce : {"", "Holmfast.DownLoadMgr.allbyes = 10", "Holmfast.DownLoadMgr.downloadCount = 1"}) {
    SCOPED_TRACE(announce);
    log.clear();
    Run(std::string("Holmfast.DownLoadMgr.stopAllTask()\n") + announce + "\nAdd(" + Url("/file/a") +
        ", patchDir .. 'a.bin', 12)");
    // The refusal is logged and not raised, so the script runs on, and nothing is left in the
    // queue.
    EXPECT_TRUE(Logged(LogType::Error, "down load task error! please check params!"));
    EXPECT_FALSE(DownLoadMgr::instance()->working());
    EXPECT_TRUE(DownLoadMgr::instance()->queuedTasks().empty());
  }
}

TEST_F(PatchBindingsTest, AFailedFileEndsTheBatchAndResetsTheCounters) {
  Run("local mgr = Holmfast.DownLoadMgr\n"
      "mgr.taskFlag = 'patch'; mgr.allbyes = 24; mgr.downloadCount = 3\n"
      "Add(" + Url("/missing") + ", patchDir .. 'a.bin', 8)\n"
      "Add(" + Url("/file/b") + ", patchDir .. 'b.bin', 8)\n"
      "Add(" + Url("/file/c") + ", patchDir .. 'c.bin', 8)");
  ASSERT_TRUE(FramesUntil([&] { return Eval("#ends") == "2"; }));
  // Two ends are already in. The extra frames give the third file time to report, so that a count
  // still at 2 shows it was dropped.
  Frames(5);
  // The second had started before the failure was delivered, and counts down from
  // the reset counters; the third was dropped.
  Expect({
      {"#ends", "2"},
      {"ends[1]", "1  0 " + server.Url("/missing")},
      {"ends[2]", "0  -1 " + server.Url("/file/b")},
  });
  // Only the start of the line is fixed; the error text after it is left open.
  EXPECT_TRUE(LoggedContaining(LogType::Error, "down load faild, url=" + server.Url("/missing") + ", error="));
  EXPECT_EQ(DownLoadMgr::batch().m_update_all_bytes, 0);
}

TEST_F(PatchBindingsTest, TheManagerIsAComponentSingletonWithWriteOnlyBatchSettings) {
  // The settings are written on the class, while StopAllTask is called on the instance. Both must
  // reach the same batch for the zeros below to hold.
  Run("Holmfast.DownLoadMgr.allbyes = 10; Holmfast.DownLoadMgr.downloadCount = 2\n"
      "Holmfast.DownLoadMgr.instance:StopAllTask()");
  EXPECT_EQ(DownLoadMgr::batch().m_update_all_bytes, 0) << "StopAllTask on the instance resets the batch";
  EXPECT_EQ(DownLoadMgr::batch().m_DownloadCnt, 0);
  // An error raised while a Lua function reads or sets a property carries the position "eval:1:".
  // Where errorOf hands the host's function straight to pcall, there is no Lua line to name, and
  // the message starts with the function's name.
  Expect({
      {"Holmfast.DownLoadMgr.instance.gameObject.name", "Singleton of Holmfast.DownLoadMgr"},
      {"Holmfast.DownLoadMgr.instance == Holmfast.DownLoadMgr.instance", "true"},
      {"errorOf(function() return Holmfast.DownLoadMgr.allbyes end)",
       "eval:1: Holmfast.DownLoadMgr.allbyes: write-only"},
      {"errorOf(function() return Holmfast.DownLoadMgr.downloadCount end)",
       "eval:1: Holmfast.DownLoadMgr.downloadCount: write-only"},
      {"errorOf(function() Holmfast.DownLoadMgr.downloadCount = 'two' end)",
       "eval:1: Holmfast.DownLoadMgr.downloadCount: number expected, got string"},
      {"errorOf(Holmfast.DownLoadMgr.AddTask, 'patch', 'http://x')",
       "Holmfast.DownLoadMgr.AddTask: takes (string, string, string, number, function, function), got (string, "
       "string)"},
      {"errorOf(Holmfast.DownLoadMgr.instance.StopAllTask)",
       "Holmfast.DownLoadMgr.StopAllTask: call it with ':' on a Holmfast.DownLoadMgr (got no value)"},
  });
  // Unlike the two counters, the flag can be read back by scripts.
  Run("Holmfast.DownLoadMgr.taskFlag = 'other'");
  EXPECT_EQ(DownLoadMgr::batch().taskFlag, "other");
  EXPECT_EQ(Eval("Holmfast.DownLoadMgr.taskFlag"), "other");
}

TEST_F(PatchBindingsTest, BuildWindowSettingsLoadChangeAndSave) {
  // Reading m_Config or position gives a copy. A change to the width therefore has to be carried
  // back in two steps, p into c.position and then c into build.m_Config, or SaveConfig would write
  // the old values.
  Run("build = Holmfast.GameBuildCfg.New(); build:LoadConfig()\n"
      "local c = build.m_Config\n"
      "c.testExtranet = true; c.testExtranetChannelId = 7; c.researchVersion = '1.2.3'\n"
      "local p = c.position; p.width = 2.5; c.position = p\n"
      "build.m_Config = c\n"
      "build.m_Config.makeBase = true\n"  // a copy: the settings stay as they are
      "build:SaveConfig()");
  // A second object loads what the script saved, so the comparison goes through the stored
  // settings and not through the script's own object.
  GameBuildCfg saved;
  saved.LoadConfig();
  // Starts from the defaults and sets only what the script changed, so the comparison also covers
  // the fields that must stay as they were. The width 2.5 has an exact float value and survives
  // the conversions unchanged.
  GameBuildCfg::Config expected;
  expected.testExtranet = true;
  expected.testExtranetChannelId = 7;
  expected.researchVersion = "1.2.3";
  expected.position.width = 2.5f;
  EXPECT_EQ(saved.m_Config, expected);
  Expect({
      {"build:GetSaveConfigString()", saved.GetSaveConfigString()},
      {"build.m_Config.makeBase", "false"},
      {"Holmfast.GameBuildCfg.Config.New().testExtranetType", "android"},
      {"Holmfast.GameBuildCfg.Config.New().loadPackRes", "true"},
      {"Holmfast.GameBuildCfg.Rect.New().height", "0"},
  });
}

TEST_F(PatchBindingsTest, BuildWindowTextThatIsNoRecordIsAnErrorAndEmptyTextTheDefault) {
  // This false has to outlive the failed load of "{" below: text that cannot be read leaves the
  // earlier settings in place.
  Run("build = Holmfast.GameBuildCfg.New(); build:LoadConfigByString('{\"publish\":false}')");
  // A find result of 1 means that the message begins with the method's name; what the parser says
  // after it is not pinned down.
  Expect({
      {"build.m_Config.publish", "false"},
      {"errorOf(build.LoadConfigByString, build, '{'):find('Holmfast.GameBuildCfg.LoadConfigByString: ', 1, true)",
       "1"},
      {"build.m_Config.publish", "false"},
  });
  Run("build:LoadConfigByString('')");
  Expect({
      {"build:GetSaveConfigString()", GameBuildCfg().GetSaveConfigString()},
      {"errorOf(function() build.m_Config = 3 end)",
       "eval:1: Holmfast.GameBuildCfg.m_Config: Holmfast.GameBuildCfg.Config expected, got number"},
  });
}

}  // namespace

namespace {

// The version records' Config, the package's MD5 list and the data directory's clearing, as scripts use them.
TEST_F(PatchBindingsTest, RecordsGiveTheirConfigThePackageListIsATableAndScriptsClearADataDirectory) {
  // The new version is written to c only. AddConfig takes the version set on b into b.config and
  // into a list of one entry.
  Run("v = Holmfast.VersionCfg.Create('{\"version\":\"1.2.3\",\"chanel_name\":\"demo\"}')\n"
      "c = v.config c.version = '9.9.9'\n"
      "b = Holmfast.BuildVersionCfg.New() b.version = '2.0.0' b:AddConfig()\n");
  Expect({{"c.chanel_name", "demo"},
          {"v.version", "1.2.3"},  // the Config read is a copy
          {"b.config.version", "2.0.0"},
          {"#b.config.config_list", "1"},
          {"b.config.config_list[1].version", "2.0.0"}});

  // The table goes from path to MD5. PackageExists takes a whole list line with tabs: the same
  // path with 0123abcd is found, and with ffff it is not.
  Run("Holmfast.GlobalPath.packageMd5Infos = {['lua/lua.bundle3d'] = '0123abcd'}");
  Expect({{"Holmfast.GlobalPath.packageMd5Infos['lua/lua.bundle3d']", "0123abcd"},
          {"Holmfast.GlobalPath.PackageExists('lua/lua.bundle3d\t0123abcd\t1')", "true"},
          {"Holmfast.GlobalPath.PackageExists('lua/lua.bundle3d\tffff\t1')", "false"}});

  // A loose file, a folder with a file in it, and the clientcatch folder: the first two must go
  // and the last must stay.
  dir.Write("clear/version.json", "{}");
  dir.Write("clear/lua/lua.bundle3d", "old");
  dir.Write("clear/clientcatch/kept.txt", "cache");
  Run("Holmfast.Util.deleteTmpFiles('" + dir / "clear" + "')");
  EXPECT_FALSE(std::filesystem::exists(dir / "clear/version.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "clear/lua"));
  EXPECT_EQ(dir.Read("clear/clientcatch/kept.txt"), "cache");
}

}  // namespace
