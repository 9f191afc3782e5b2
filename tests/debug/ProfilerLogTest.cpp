// The debug console on a real script host started the way the player starts
// it, driven frame by frame through an ImGui context without a window: the
// log it captures and counts, the button's colour, the commands the scripts
// receive, the script tool, and the layout after a screen switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <imgui.h>

#include "debug/ProfilerLog.h"
#include "engine/HttpTestServer.h"
#include "engine/core/Application.h"
#include "engine/core/Trace.h"
#include "engine/core/Log.h"
#include "engine/gui/GuiLayer.h"
#include "engine/input/Input.h"
#include "host/UtilScreen.h"
#include "patch/GlobalPath.h"
#include "script/ScriptHostFixture.h"

namespace {

using Holmfast::DebugType;
using Holmfast::LuaPoolType;
using Holmfast::ProfilerLog;

// The smallest game the host can start. HandleCommand appends each text to the global table
// commands, and sent() joins them with "|", so order and number can be read as one string.
// HandleCommand looks the table up by name on each call, which is why a test can start afresh with
// "commands = {}".
const char* kGame = R"(
commands = {}
function HandleCommand(text) commands[#commands + 1] = text end
function sent() return table.concat(commands, "|") end
game = {}
function game.Main(startType) started = startType end
)";

// Compares with no tolerance: a colour passes only when it is exactly the named constant.
bool Same(ImVec4 a, ImVec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

class ProfilerLogTest : public testing_support::ScriptHostFixture {
 protected:
  // The screen size comes before Start(), because start-up attaches the console and its layout
  // depends on the screen's width. At 1280 wide the window is 180 wide and the font 25, the
  // numbers the other sizes are scaled from.
  void SetUp() override {
    engine::Screen::SetDisplay({1280, 720});
    engine::Screen::SetResolution(1280, 720, true);
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
    auto* host = engine::GameObject::Find("GameManager");
    console = host->GetComponent<ProfilerLog>();
    ASSERT_TRUE(console) << "the start-up attaches the console";
    // Whatever start-up itself logged would shift the exact counts and list positions the tests
    // check.
    console->Clear();
  }

  std::string Sent() { return Eval("sent()"); }

  // Borrowed from the GameManager object, which holds the component; the tests never delete it.
  ProfilerLog* console = nullptr;
};

// Logs one entry after another and checks the colour after each, since a later entry may only
// raise it: white, yellow at the first warning, red at the first error, and still red after one
// more warning.
TEST_F(ProfilerLogTest, CountsEachKindAndColoursTheButtonByWarningsThenErrors) {
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::White));
  engine::Log::Info("hello");
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::White));
  engine::Log::Warning("careful");
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::Yellow));
  engine::Log::Error("broken");
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::Red));
  engine::Log::Warning("again");
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::Red)) << "red wins";
  engine::Log::Exception("thrown");
  engine::Log::Assert("asserted");

  EXPECT_EQ(console->infoLogCount, 1);
  EXPECT_EQ(console->warningLogCount, 2);
  // One Error and one Exception make 2; the assertion is counted apart, as fatal.
  EXPECT_EQ(console->errorLogCount, 2) << "exceptions count as errors";
  EXPECT_EQ(console->fatalLogCount, 1);
  // 1 info, 2 warnings, 2 errors and 1 fatal. With the newest at index 0, the first entry logged,
  // "hello", is at index 5.
  ASSERT_EQ(console->logInformations.size(), 6u);
  EXPECT_EQ(console->logInformations[0].type, "Fatal") << "newest first";
  EXPECT_EQ(console->logInformations[0].message, "asserted");
  EXPECT_EQ(console->logInformations[1].type, "Error");
  EXPECT_EQ(console->logInformations[5].type, "Info");
  EXPECT_EQ(console->logInformations[5].time.size(), 8u) << "HH:mm:ss";

  console->Clear();
  EXPECT_TRUE(console->logInformations.empty());
  EXPECT_EQ(console->infoLogCount + console->warningLogCount + console->errorLogCount + console->fatalLogCount, 0);
  // -1 is no position in the list, so after clearing the index cannot point at an entry that is
  // gone.
  EXPECT_EQ(console->currentLogIndex, -1);
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::White));
}

TEST_F(ProfilerLogTest, KeepsMessageAndTraceCutAt5120Characters) {
  // Both texts are over the limit and differ in length and letter, so a cut applied to only one of
  // them, or a mix-up of the two, would show.
  engine::Log::Write(engine::LogType::Error, std::string(6000, 'm'), std::string(7000, 't'));
  ASSERT_FALSE(console->logInformations.empty());
  EXPECT_EQ(console->logInformations[0].message, std::string(5120, 'm'));
  EXPECT_EQ(console->logInformations[0].stackTrace, std::string(5120, 't'));
  // A script error's traceback, logged in one text, is kept as the trace.
  engine::Log::Error("bad thing\nstack traceback:\n\t[C]: in ?");
  // The text is split before "stack traceback:"; the newline between the two parts belongs to
  // neither.
  EXPECT_EQ(console->logInformations[0].message, "bad thing");
  EXPECT_EQ(console->logInformations[0].stackTrace, "stack traceback:\n\t[C]: in ?");
}

// Characters, not bytes: the console used to cut at 5,120 bytes, which kept
// a third of a Chinese message and nothing of one that was all stray bytes.
TEST_F(ProfilerLogTest, TheCutCountsCharactersOfAnyLength) {
  // kept is what must remain of message after the cut.
  struct Case {
    const char* name;
    std::string message, kept;
  };
  auto times = [](std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  // The limit is the same 5120 characters whatever their size in bytes: 15,360 bytes remain of the
  // three-byte text and 20,480 of the four-byte one. In the mixed case 5119 letters and two
  // Chinese characters make 5121, so just the last character goes and the one before it stays
  // whole.
  const Case cases[] = {
      {"three-byte characters", times("中", 6000), times("中", 5120)},
      {"four-byte characters", times("\xF0\x9F\x98\x80", 5200), times("\xF0\x9F\x98\x80", 5120)},
      {"exactly the limit", times("é", 5120), times("é", 5120)},
      {"a character across the limit", std::string(5119, 'm') + "中文", std::string(5119, 'm') + "中"},
      {"stray bytes, one character each", std::string(6000, '\x80'), std::string(5120, '\x80')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Log::Write(engine::LogType::Info, c.message, "");
    ASSERT_FALSE(console->logInformations.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the size in bytes and not thousands of
    // characters.
    EXPECT_TRUE(console->logInformations[0].message == c.kept) << console->logInformations[0].message.size();
  }
}

TEST_F(ProfilerLogTest, FiltersHideEntriesButKeepThemAndTheirCount) {
  engine::Log::Info("a");
  engine::Log::Warning("b");
  console->showInfoLog = false;
  // ShownLogs() leaves out the kinds whose switch is off when it is called. It returns pointers to
  // entries, while the full list and the counters stay as they were.
  auto shown = console->ShownLogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->message, "b");
  EXPECT_EQ(console->logInformations.size(), 2u);
  EXPECT_EQ(console->infoLogCount, 1);
}

// A switch's command carries the state asked for, the opposite of the present one: pressed while
// on it ends in $0, while off in $1. Each case therefore sets the flag itself before pressing. The
// pool and GM commands carry no state.
TEST_F(ProfilerLogTest, SendsEveryCommandToHandleCommand) {
  struct Case {
    std::function<void()> press;
    const char* command;
  } cases[] = {
      {[&] { console->logOpen = true; console->PressLogSwitch(); }, "@cmd.debugwnd.2$0"},
      {[&] { console->logOpen = false; console->PressLogSwitch(); }, "@cmd.debugwnd.2$1"},
      {[&] { console->showMsgLog = true; console->PressMsgLogSwitch(); }, "@cmd.debugwnd.3$0"},
      {[&] { console->showMsgLog = false; console->PressMsgLogSwitch(); }, "@cmd.debugwnd.3$1"},
      {[&] { console->showTrace = true; console->PressTraceSwitch(); }, "@cmd.debugwnd.4$0"},
      {[&] { console->showTrace = false; console->PressTraceSwitch(); }, "@cmd.debugwnd.4$1"},
      {[&] { console->PressPool(LuaPoolType::LuaUpdate); }, "@cmd.debugwnd.5"},
      {[&] { console->PressPool(LuaPoolType::EffectPool); }, "@cmd.debugwnd.6"},
      {[&] { console->PressPool(LuaPoolType::TexturePool); }, "@cmd.debugwnd.7"},
      {[&] { console->PressPool(LuaPoolType::AssetPool); }, "@cmd.debugwnd.8"},
      {[&] { console->PressPool(LuaPoolType::TpPool); }, "@cmd.debugwnd.9"},
      {[&] { console->PressPool(LuaPoolType::SoundPool); }, "@cmd.debugwnd.10"},
      {[&] { console->PressPool(LuaPoolType::UiPool); }, "@cmd.debugwnd.11"},
      {[&] { console->PressGmWindow(); }, "@cmd.debugwnd.12"},
  };
  for (auto& c : cases) {
    // Emptied before each press, so that the comparison also fails when a press sends two
    // commands.
    Run("commands = {}");
    c.press();
    EXPECT_EQ(Sent(), c.command);
  }
  // Unlike the switches, the pool is remembered by the console at once. UiPool was the last one
  // pressed, and the GM window after it leaves the choice alone.
  EXPECT_EQ(console->luaPoolType, LuaPoolType::UiPool);
  // The second case set logOpen to false and asked for on; it is still false because the Lua side
  // here merely records the command.
  EXPECT_FALSE(console->logOpen) << "the scripts, not the console, change the switches";
}

// Five frames are drawn expanded but only two commands are expected. The frame after Collapse()
// lets the console be seen collapsed, so the second Expand() counts as a new expansion.
TEST_F(ProfilerLogTest, ExpandingAnnouncesItselfOncePerExpansion) {
  Run("commands = {}");
  console->Expand();
  Frames(3);
  console->Collapse();
  Frame();
  console->Expand();
  Frames(2);
  EXPECT_EQ(Sent(), "@cmd.debugwnd.1|@cmd.debugwnd.1");
}

TEST_F(ProfilerLogTest, TheProfilerTabRecordsTheFrameTraceWhileItShowsUnlessARunTraceIsOn) {
  console->Expand();
  console->ShowTab(DebugType::Profiler);
  Frames(3);
  EXPECT_TRUE(engine::Trace::on());
  std::vector<std::string> names;
  // The parts are copied by name; the outermost, "frame", comes first, while "update" may stand
  // anywhere after it.
  for (const auto& part : engine::Trace::LastFrame()) names.push_back(part.name);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "frame");
  EXPECT_NE(std::find(names.begin(), names.end(), "update"), names.end());
  console->ShowTab(DebugType::Console);
  // The trace is checked only after a frame has run with the other tab showing.
  Frame();
  EXPECT_FALSE(engine::Trace::on()) << "the tab's own trace ends with the tab";

  engine::Trace::Start();  // a trace of the run, as --trace starts it
  console->ShowTab(DebugType::Profiler);
  Frames(2);
  console->Collapse();
  Frame();
  EXPECT_TRUE(engine::Trace::on()) << "a trace the tab did not start is not its to end";
  // The trace is global to the process, so one left on would reach into the tests that follow.
  engine::Trace::Stop();
}

TEST_F(ProfilerLogTest, ClickingTheFpsButtonExpandsTheWindow) {
  // Lays the window out once, so the button has a place before the mouse goes there.
  Frame();
  // The button lies below the title, inside the collapsed window at y 120 (from the top).
  Holmfast::GuiRect r = console->minWindowRect;
  // Input counts y from the bottom of the screen and the window's rectangle from the top, hence
  // the subtraction: on this 720-high screen a point 210 from the top is injected as 510.
  engine::Vector3 at{r.x + r.width / 2, engine::Screen::height() - (r.y + r.height - 30), 0};
  engine::Input::Inject(engine::InputEvent::MouseMove(at));
  // Move, press and release each get a frame of their own. An ImGui button by default reacts to
  // the release, and only if the press began on it.
  Frame();
  engine::Input::Inject(engine::InputEvent::MouseButton(0, true, at));
  Frame();
  engine::Input::Inject(engine::InputEvent::MouseButton(0, false, at));
  Frames(2);
  EXPECT_TRUE(console->expansion);
}

TEST_F(ProfilerLogTest, F1AndBackQuoteOpenAndCloseIt) {
  for (auto key : {engine::KeyCode::F1, static_cast<engine::KeyCode>('`')}) {
    // Each key is pressed twice, first opening and then closing, so the second key starts from a
    // collapsed console again.
    for (bool expanded : {true, false}) {
      // Down and up arrive before the same frame and must still count as one press.
      engine::Input::Inject(engine::InputEvent::Key(key, true));
      engine::Input::Inject(engine::InputEvent::Key(key, false));
      Frame();
      EXPECT_EQ(console->expansion, expanded) << static_cast<int>(key);
    }
  }
}

TEST_F(ProfilerLogTest, CloseHidesTheConsoleUntilAScriptAllowsItAgain) {
  console->Expand();
  Frame();
  // Closing does two things: it collapses the window and clears AllowDebugging. The second is what
  // keeps the small window from being drawn too.
  console->PressClose();
  EXPECT_FALSE(console->expansion);
  EXPECT_FALSE(console->AllowDebugging);
  Frame();
  EXPECT_EQ(engine::GuiLayer::Instance().EndFrame(), nullptr) << "nothing drawn";
  // The script reaches the same component through its bindings, so the C++ field changes with it.
  Run("Engine.GameObject.Find('GameManager'):GetComponent('Holmfast.ProfilerLog').AllowDebugging = true");
  EXPECT_TRUE(console->AllowDebugging);
  Frame();
  ImDrawData* data = engine::GuiLayer::Instance().EndFrame();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->CmdListsCount, 0);
}

// The font is 25 * width / 1280 with the fraction dropped: 1920 gives 37.5 and so 37, 960 gives
// 18.75 and so 18. The collapsed window's width scales alike, to 270 and 135, but its y stays at
// 120.
TEST_F(ProfilerLogTest, FontSizeFollowsTheScreenWidth) {
  struct Case {
    int width, height, fontSize;
  } cases[] = {{1280, 720, 25}, {1920, 1080, 37}, {960, 540, 18}};
  for (auto& c : cases) {
    engine::Screen::SetResolution(c.width, c.height, true);
    console->ScaleToScreen();
    EXPECT_EQ(console->fontSize, c.fontSize) << c.width;
    EXPECT_EQ(engine::GuiLayer::Instance().fontSize(), c.fontSize);
    EXPECT_FLOAT_EQ(console->minWindowRect.width, 180.0f * c.width / 1280);
    EXPECT_EQ(console->minWindowRect.y, 120);
    EXPECT_EQ(console->maxWindowRect, (Holmfast::GuiRect{0, 0, float(c.width), float(c.height)}));
  }
}

TEST_F(ProfilerLogTest, FixScreenRelaysTheConsoleOutInTheNextDispatcherStep) {
  engine::Screen::SetDisplay({2400, 1080});
  engine::Screen::SetResolution(2400, 1080, true);
  console->ScaleToScreen();
  // 25 * 2400 / 1280 is 46.875, cut to 46.
  EXPECT_EQ(console->fontSize, 46);
  Holmfast::Util::FixScreen(700);
  EXPECT_EQ(engine::Screen::width(), 1540);
  // FixScreen changes the resolution at once but leaves the console's layout to a later step, so
  // the old font size still holds here.
  EXPECT_EQ(console->fontSize, 46) << "not within the call";
  Frames(2);
  EXPECT_EQ(console->fontSize, 30);  // 25 * 1540 / 1280, cut
}

TEST_F(ProfilerLogTest, TheScriptToolRecordsWhatItsRunLogsAndItsError) {
  // The first call only logs an error and lets the chunk go on; error() then ends it. That gives
  // two entries from one run, the newer at index 0.
  console->doLuaToolString = "Engine.Input.GetButton('nope') error('boom')";
  console->DoByString();
  ASSERT_EQ(console->doLuaToolLogInformations.size(), 2u);
  EXPECT_EQ(console->doLuaToolLogInformations[1].type, "Error");
  EXPECT_NE(console->doLuaToolLogInformations[1].message.find("nope"), std::string::npos);
  EXPECT_EQ(console->doLuaToolLogInformations[0].type, "Error") << "the run's error, as an exception";
  EXPECT_NE(console->doLuaToolLogInformations[0].message.find("boom"), std::string::npos);
  EXPECT_EQ(console->errorLogCount, 2) << "the main log has them too";
  // After the run the tool's listener is gone.
  engine::Log::Warning("later");
  // A warning logged after the run leaves the tool's list at two: it listens only while its chunk
  // runs.
  EXPECT_EQ(console->doLuaToolLogInformations.size(), 2u);
  console->ClearDoLuaToolLog();
  EXPECT_TRUE(console->doLuaToolLogInformations.empty());
}

// What the script tool runs from a file stays below its folder, the
// package's debug scripts: a name that climbs out or is absolute is refused
// and logged, in the tool's own list too, and nothing of it runs.
TEST_F(ProfilerLogTest, TheScriptToolRunsOnlyFilesBelowItsFolder) {
  const std::string folder = Holmfast::Util::doLuaToolFilePath().substr(std::string("file://").size());
  ASSERT_EQ(folder, dir / "app/StreamingAssets/debug_file/");
  // Each script stores its own name in toolRan, so the value tells which file ran. outside.lua
  // really exists, so the refused names fail for where they point and not for a missing file.
  dir.Write("app/StreamingAssets/debug_file/debug.lua", "toolRan = 'debug.lua'");
  dir.Write("app/StreamingAssets/debug_file/sub/more.lua", "toolRan = 'sub/more.lua'");
  dir.Write("app/StreamingAssets/outside.lua", "toolRan = 'outside'");
  struct Case {
    std::string name;
    bool runs;
  } cases[] = {
      {"debug.lua", true},
      {"sub/more.lua", true},
      {"../outside.lua", false},
      {"sub/../../outside.lua", false},
      {dir / "app/StreamingAssets/outside.lua", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run("toolRan = nil");
    console->ClearDoLuaToolLog();
    console->doLuaToolFileName = c.name;
    console->DoByFile();
    if (c.runs) {
      // A file's chunk may run some frames after DoByFile(), so the test waits for it, whereas a
      // refusal is logged within the call.
      EXPECT_TRUE(FramesUntil([&] { return Eval("toolRan") == c.name; }));
      continue;
    }
    const std::string refusal = "DoLuaTool: refused \"" + c.name +
                                "\": a file name must stay below the debug folder: no \"..\" segment, no absolute path";
    EXPECT_TRUE(Logged(engine::LogType::Warning, refusal));
    ASSERT_EQ(console->doLuaToolLogInformations.size(), 1u);
    EXPECT_EQ(console->doLuaToolLogInformations[0].message, refusal);
    // Gives a chunk that was started after all the time to run and set toolRan.
    Frames(10);
    EXPECT_EQ(Eval("toolRan"), "nil");
  }
}

// A loopback HTTP server of another user of this machine, which answers
// every request with a chunk that says so. It runs in a child process that
// has given up root.
class OtherUsersServer {
 public:
  static constexpr uid_t kUser = 65534;  // nobody

  // Forks the server and waits on a pipe for its port. The child writes only after it has tried to
  // listen, so once a port is known, clients can connect.
  OtherUsersServer() {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("cannot make a pipe");
    child_ = ::fork();
    // Serve never returns, so the child cannot run on into the test's own code.
    if (child_ == 0) Serve(ready[1]);
    ::close(ready[1]);
    // Port 0 stands for a server that did not start; the test checks for it.
    if (::read(ready[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
    ::close(ready[0]);
  }
  ~OtherUsersServer() {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  int port() const { return port_; }

 private:
  [[noreturn]] static void Serve(int ready) {
    int port = 0, fd = -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one, and getsockname() then tells which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The socket is the user's who made it: made after giving up root.
    if (::setgid(kUser) == 0 && ::setuid(kUser) == 0 && (fd = ::socket(AF_INET, SOCK_STREAM, 0)) >= 0 &&
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
    // Written even when a step failed, with port 0, so the parent's read ends either way.
    [[maybe_unused]] auto told = ::write(ready, &port, sizeof port);
    // The length is that of the body, toolRan = 'other', which has 17 bytes. The string's closing
    // zero byte is not sent.
    const char answer[] = "HTTP/1.0 200 OK\r\nContent-Length: 17\r\nConnection: close\r\n\r\ntoolRan = 'other'";
    for (;;) {
      const int client = ::accept(fd, nullptr, nullptr);
      char request[4096];
      if (client >= 0 && ::read(client, request, sizeof request) > 0)
        told = ::write(client, answer, sizeof answer - 1);
      if (client >= 0) ::close(client);
    }
  }

  pid_t child_ = -1;
  int port_ = 0;
};

// A URL's chunk runs only from a server that is who it says: on this
// machine's loopback, one of the client's own user; a port that another user
// serves, or that nobody serves, is refused and nothing of it runs.
TEST_F(ProfilerLogTest, TheScriptToolRunsUrlsOfLoopbackServersOnlyWhenTheyAreTheClientsUsers) {
  testing_support::TestHttpServer own;
  own.routes().Get("/lua_file/test.lua",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content("toolRan = 'own'", "text/plain"); });
  own.Start();
  console->doLuaToolUrl = own.Url("/lua_file/test.lua");
  console->DoByUrl();
  EXPECT_TRUE(FramesUntil([&] { return Eval("toolRan") == "own"; }));

  const std::string closed = std::to_string(testing_support::ClosedLoopbackPort());
  console->doLuaToolUrl = "http://127.0.0.1:" + closed + "/a.lua";
  console->DoByUrl();
  EXPECT_TRUE(Logged(engine::LogType::Warning,
                     "DoLuaTool: refused \"" + console->doLuaToolUrl + "\": nothing listens on port " + closed));

  // Only root can give a child another user's identity. The skip comes after the checks that need
  // no such rights, so those run for everyone.
  if (::geteuid() != 0) GTEST_SKIP() << "another user's server needs root to start";
  OtherUsersServer other;
  ASSERT_GT(other.port(), 0) << "the other user's server did not start";
  const std::string port = std::to_string(other.port());
  console->doLuaToolUrl = "http://127.0.0.1:" + port + "/lua_file/test.lua";
  console->DoByUrl();
  EXPECT_TRUE(Logged(engine::LogType::Warning, "DoLuaTool: refused \"" + console->doLuaToolUrl + "\": port " + port +
                                                   " is served by another user (uid 65534)"));
  Frames(30);
  // "own" is left from the first run; a chunk from the other server would have replaced it with
  // 'other'.
  EXPECT_EQ(Eval("toolRan"), "own");
}

TEST_F(ProfilerLogTest, TheScriptToolRefusesToRunWhereDebuggingIsNotAllowed) {
  console->AllowDebugging = false;
  console->doLuaToolString = "ran = 'yes'";
  console->DoByString();
  // DoByString() runs its chunk within the call, so the result can be read without a frame
  // between.
  EXPECT_EQ(Eval("ran"), "nil");
  EXPECT_TRUE(Logged(engine::LogType::Warning, "DoLuaTool: debugging is not allowed"));
  console->AllowDebugging = true;
  console->DoByString();
  EXPECT_EQ(Eval("ran"), "yes");
}

}  // namespace
