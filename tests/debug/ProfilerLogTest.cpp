// The debug console on a real script host started the way the player starts
// it, driven frame by frame through an ImGui context without a window: the
// log it captures and counts, the button's colour, the commands the scripts
// receive, the script tool, and the layout after a screen switch.
#include <gtest/gtest.h>

#include <imgui.h>

#include "debug/ProfilerLog.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/gui/GuiLayer.h"
#include "engine/input/Input.h"
#include "host/UtilScreen.h"
#include "script/ScriptHostFixture.h"

namespace {

using Holmfast::DebugType;
using Holmfast::LuaPoolType;
using Holmfast::ProfilerLog;

const char* kGame = R"(
commands = {}
function HandleCommand(text) commands[#commands + 1] = text end
function sent() return table.concat(commands, "|") end
game = {}
function game.Main(startType) started = startType end
)";

bool Same(ImVec4 a, ImVec4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

class ProfilerLogTest : public testing_support::ScriptHostFixture {
 protected:
  void SetUp() override {
    engine::Screen::SetDisplay({1280, 720});
    engine::Screen::SetResolution(1280, 720, true);
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
    auto* host = engine::GameObject::Find("GameManager");
    console = host->GetComponent<ProfilerLog>();
    ASSERT_TRUE(console) << "the start-up attaches the console";
    console->Clear();
  }

  std::string Sent() { return Eval("sent()"); }

  ProfilerLog* console = nullptr;
};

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
  EXPECT_EQ(console->errorLogCount, 2) << "exceptions count as errors";
  EXPECT_EQ(console->fatalLogCount, 1);
  ASSERT_EQ(console->logInformations.size(), 6u);
  EXPECT_EQ(console->logInformations[0].type, "Fatal") << "newest first";
  EXPECT_EQ(console->logInformations[0].message, "asserted");
  EXPECT_EQ(console->logInformations[1].type, "Error");
  EXPECT_EQ(console->logInformations[5].type, "Info");
  EXPECT_EQ(console->logInformations[5].time.size(), 8u) << "HH:mm:ss";

  console->Clear();
  EXPECT_TRUE(console->logInformations.empty());
  EXPECT_EQ(console->infoLogCount + console->warningLogCount + console->errorLogCount + console->fatalLogCount, 0);
  EXPECT_EQ(console->currentLogIndex, -1);
  EXPECT_TRUE(Same(console->fpsColor, ProfilerLog::White));
}

TEST_F(ProfilerLogTest, KeepsMessageAndTraceCutAt5120Characters) {
  engine::Log::Write(engine::LogType::Error, std::string(6000, 'm'), std::string(7000, 't'));
  ASSERT_FALSE(console->logInformations.empty());
  EXPECT_EQ(console->logInformations[0].message, std::string(5120, 'm'));
  EXPECT_EQ(console->logInformations[0].stackTrace, std::string(5120, 't'));
  // A script error's traceback, logged in one text, is kept as the trace.
  engine::Log::Error("bad thing\nstack traceback:\n\t[C]: in ?");
  EXPECT_EQ(console->logInformations[0].message, "bad thing");
  EXPECT_EQ(console->logInformations[0].stackTrace, "stack traceback:\n\t[C]: in ?");
}

TEST_F(ProfilerLogTest, FiltersHideEntriesButKeepThemAndTheirCount) {
  engine::Log::Info("a");
  engine::Log::Warning("b");
  console->showInfoLog = false;
  auto shown = console->ShownLogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->message, "b");
  EXPECT_EQ(console->logInformations.size(), 2u);
  EXPECT_EQ(console->infoLogCount, 1);
}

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
    Run("commands = {}");
    c.press();
    EXPECT_EQ(Sent(), c.command);
  }
  EXPECT_EQ(console->luaPoolType, LuaPoolType::UiPool);
  EXPECT_FALSE(console->logOpen) << "the scripts, not the console, change the switches";
}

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

TEST_F(ProfilerLogTest, ClickingTheFpsButtonExpandsTheWindow) {
  Frame();
  // The button lies below the title, inside the collapsed window at y 120 (from the top).
  Holmfast::GuiRect r = console->minWindowRect;
  engine::Vector3 at{r.x + r.width / 2, engine::Screen::height() - (r.y + r.height - 30), 0};
  engine::Input::Inject(engine::InputEvent::MouseMove(at));
  Frame();
  engine::Input::Inject(engine::InputEvent::MouseButton(0, true, at));
  Frame();
  engine::Input::Inject(engine::InputEvent::MouseButton(0, false, at));
  Frames(2);
  EXPECT_TRUE(console->expansion);
}

TEST_F(ProfilerLogTest, F1AndBackQuoteOpenAndCloseIt) {
  for (auto key : {engine::KeyCode::F1, static_cast<engine::KeyCode>('`')}) {
    for (bool expanded : {true, false}) {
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
  console->PressClose();
  EXPECT_FALSE(console->expansion);
  EXPECT_FALSE(console->AllowDebugging);
  Frame();
  EXPECT_EQ(engine::GuiLayer::Instance().EndFrame(), nullptr) << "nothing drawn";
  Run("Engine.GameObject.Find('GameManager'):GetComponent('Holmfast.ProfilerLog').AllowDebugging = true");
  EXPECT_TRUE(console->AllowDebugging);
  Frame();
  ImDrawData* data = engine::GuiLayer::Instance().EndFrame();
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->CmdListsCount, 0);
}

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
  EXPECT_EQ(console->fontSize, 46);
  Holmfast::Util::FixScreen(700);
  EXPECT_EQ(engine::Screen::width(), 1540);
  EXPECT_EQ(console->fontSize, 46) << "not within the call";
  Frames(2);
  EXPECT_EQ(console->fontSize, 30);  // 25 * 1540 / 1280, cut
}

TEST_F(ProfilerLogTest, TheScriptToolRecordsWhatItsRunLogsAndItsError) {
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
  EXPECT_EQ(console->doLuaToolLogInformations.size(), 2u);
  console->ClearDoLuaToolLog();
  EXPECT_TRUE(console->doLuaToolLogInformations.empty());
}

TEST_F(ProfilerLogTest, TheScriptToolRefusesToRunWhereDebuggingIsNotAllowed) {
  console->AllowDebugging = false;
  console->doLuaToolString = "ran = 'yes'";
  console->DoByString();
  EXPECT_EQ(Eval("ran"), "nil");
  EXPECT_TRUE(Logged(engine::LogType::Warning, "DoLuaTool: debugging is not allowed"));
  console->AllowDebugging = true;
  console->DoByString();
  EXPECT_EQ(Eval("ran"), "yes");
}

}  // namespace
