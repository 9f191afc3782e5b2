/*
 * Runs script HTTP posts and text downloads against a local test server and checks what reaches
 * the Lua callbacks. A test calls a global Lua function, which starts the request; the answer
 * waits until a frame delivers it to a callback, and the callback stores it in a global that Eval
 * reads. Tests therefore step frames until the expected state appears, except the one that first
 * lets answers pile up to see how many a frame delivers.
 */
#include <gtest/gtest.h>

#include "../engine/HttpTestServer.h"
#include "script/ScriptHostFixture.h"
#include "script/UtilBridge.h"
#include "script/UtilHttp.h"
#include "engine/core/Component.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// Main's "game:0:0" is what SetUp waits for. The post answers pile up in a list, while a download
// overwrites one value.
const char* kHttp = R"(
game = {}
answers = {}
function game.Main(k) started = k .. ":0:0" end
function onPost(isError, text) answers[#answers + 1] = tostring(isError) .. "|" .. text end
function onText(ok, text) downloaded = tostring(ok) .. "|" .. text end
function post(url, body) Holmfast.Util.HttpPost(url, body, onPost) end
function fetch(url, path) Holmfast.Util.DownLoadText(url, path, onText) end
)";

class UtilHttpTest : public ScriptHostFixture {
 protected:
  // The routes are set before the server starts, and the scripts are packaged before the host that
  // loads them.
  void SetUp() override {
    auto& r = server.routes();
    r.Post("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    r.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("secret body", "text/plain");
    });
    r.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here, 中文", "text/plain");
    });
    server.Start();
    Package({{"game.lua", kHttp}});
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
  }
  // The empty first argument makes it a call to a global function, not one of a module.
  void Call(const std::string& function, std::vector<engine::Variant> args) {
    Util::CallMethod("", function, args);
  }
  testing_support::TestHttpServer server;
};

TEST_F(UtilHttpTest, AtMostFiveCallbacksAFrameInCompletionOrder) {
  for (int i = 0; i < 6; ++i) Call("post", {server.Url("/echo"), "n=" + std::to_string(i)});
  // Wait, without frames, until all six have finished on the HTTP side.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // No frames run here, so nothing is delivered meanwhile. The time limit keeps a lost post from
  // hanging the test; the assertion then reports it.
  while (Util::HttpPostsWaiting() < 6 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(Util::HttpPostsWaiting(), 6u);
  // Six are ready: this frame delivers five, the next one the sixth.
  Frame();
  EXPECT_EQ(Eval("#answers"), "5");
  Frame();
  EXPECT_EQ(Eval("#answers"), "6");
  // Completion order is the server's; every post is answered exactly once.
  EXPECT_EQ(Eval("(function() table.sort(answers) return table.concat(answers, ' ') end)()"),
            "false|n=0 false|n=1 false|n=2 false|n=3 false|n=4 false|n=5");
}

TEST_F(UtilHttpTest, ErrorsReachTheCallbackAsErrorText) {
  Call("post", {server.Url("/fail"), "x=1"});
  Call("post", {std::string("http://no-such-host.invalid/"), "x=1"});
  ASSERT_TRUE(FramesUntil([&] { return Eval("#answers") == "2"; }));
  // Either request may finish first, so both answers are joined. The check for "\ntrue|error:"
  // covers whichever came second.
  std::string answers = Eval("answers[1] .. '\\n' .. answers[2]");
  EXPECT_NE(answers.find("true|error:The remote server returned an error: (500)"), std::string::npos) << answers;
  EXPECT_EQ(answers.find("secret body"), std::string::npos) << "never the body of an error status";
  EXPECT_NE(answers.find("\ntrue|error:"), std::string::npos) << answers;
}

TEST_F(UtilHttpTest, AFailingCallbackIsAWarningWithItsMessageAndTheNextOneRuns) {
  // The chunk is named "t" and failing is on its first line, hence "t:1:" in the expected warning.
  ASSERT_TRUE(lua()->DoString("function failing() error('callback failed') end\n"
                              "function postFailing(url) Holmfast.Util.HttpPost(url, 'x', failing) end",
                              "t"));
  Call("postFailing", {server.Url("/echo")});
  ASSERT_TRUE(FramesUntil([&] { return !Messages(engine::LogType::Warning).empty(); }));
  EXPECT_TRUE(Logged(engine::LogType::Warning, "分发HttpPostLuaFunc错误 error:t:1: callback failed"));
  EXPECT_TRUE(Messages(engine::LogType::Error).empty()) << "not an error with a traceback";
  Call("post", {server.Url("/echo"), "after"});
  ASSERT_TRUE(FramesUntil([&] { return Eval("#answers") == "1"; }));
  EXPECT_EQ(Eval("answers[1]"), "false|after");
}

TEST_F(UtilHttpTest, DownLoadTextDeliversAnErrorPageAndWritesTheFile) {
  std::string path = dir / "data/page.txt";
  std::filesystem::create_directories(dir / "data");
  Call("fetch", {server.Url("/missing"), path});
  // Eval gives "nil" until the callback has set the global. Unlike a post, a download reports a
  // 404 as success, with the page as its text.
  ASSERT_TRUE(FramesUntil([&] { return Eval("downloaded") != "nil"; }));
  EXPECT_EQ(Eval("downloaded"), "true|not here, 中文");
  EXPECT_EQ(dir.Read("data/page.txt"), "not here, 中文");
}

// Plain string checks, so no host or server is started; "ftp" is shorter than the prefix it is
// compared with.
TEST(UtilHttpNames, IsHttpsIgnoresCase) {
  EXPECT_TRUE(Util::isHttps("HTTPS://example.invalid"));
  EXPECT_TRUE(Util::isHttps("https://x"));
  EXPECT_FALSE(Util::isHttps("http://x"));
  EXPECT_FALSE(Util::isHttps("ftp"));
}

}  // namespace
