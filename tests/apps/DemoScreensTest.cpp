// The demo's login window and lobby as the demo shows them: its templates
// (demo/assets/ui) over a plain atlas, its screens script
// (demo/lua/common/screens.lua) in a real Lua state, used by replayed input
// on the 1280x720 screen the templates' roots fit: a name typed into the
// login's field with "remember me" ticked and Return, which logs in and
// keeps the name for the next start; the lobby's volume slider dragged and
// its chat channel picked from the drop-down.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/assets/Content.h"
#include "engine/audio/AudioSource.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/TempDir.h"
#include "uikit/UiFixture.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;

std::string ReadDemoFile(const std::string& relative) {
  std::ifstream in(std::string(HOLMFAST_DEMO_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoScreensTest : public ui_test::UiFixture {
 protected:
  DemoScreensTest() {
    root->SetActive(false);  // the screens bring their own root and UI camera
    engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
    engine::Application::SetFolders(dir / "package", dir / "data", dir / "streaming");
    dir.Write("data/.keep", "");
    // The demo's atlas is drawn at build time; here its sprites are plain squares.
    demoAtlas = engine::GameObject::CreateTemplate("demo");
    auto* sprites = demoAtlas->AddComponent<uikit::UIAtlas>();
    sprites->SetTexture(std::make_shared<engine::Texture2D>(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 255)));
    std::vector<uikit::UISpriteData> squares;
    for (const char* name : {"window", "row", "slot", "tick", "button", "knob", "gem", "lock"})
      squares.push_back({.name = name, .width = 16, .height = 16, .borderLeft = 4, .borderBottom = 4,
                         .borderRight = 4, .borderTop = 4});
    sprites->SetSprites(std::move(squares));
    Holmfast::RegisterHostClasses();
    Start();
  }

  // A start of the demo's scripts: a fresh state with the screens module and its fonts.
  void Start() {
    lua = std::make_unique<lua::State>();
    lua->AddSearchPath(HOLMFAST_DEMO_DIR "/lua");
    ASSERT_TRUE(lua->DoString("screens = require('common/screens')\n"
                              "local font = UIFont.Load('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf')\n"
                              "screens.setFonts(font, font)",
                              "start"))
        << testing::PrintToString(Messages(engine::LogType::Error));
  }

  // The screen's template, instantiated as the demo's loader does.
  void Show(const std::string& screen) {
    auto made = engine::ReadObjectTemplate(ReadDemoFile("assets/ui/" + screen + "/" + screen + ".template.json"),
                                           [&](std::string_view reference) -> std::shared_ptr<engine::Object> {
                                             return reference == "ui/atlas/demo_atlas" ? demoAtlas : nullptr;
                                           });
    engine::GameObject::Instantiate(*made);
  }

  void Key(KeyCode key, bool control = false) {
    if (control) Input::Inject(InputEvent::Key(KeyCode::LeftControl, true));
    Input::Inject(InputEvent::Key(key, true));
    Input::Inject(InputEvent::Key(key, false));
    if (control) Input::Inject(InputEvent::Key(KeyCode::LeftControl, false));
    Frame();
  }

  std::vector<std::string> TakePrints() {
    std::vector<std::string> prints;
    for (const auto& entry : log)
      if (entry.type == engine::LogType::Info && entry.message.starts_with("demo: ")) prints.push_back(entry.message);
    log.clear();
    return prints;
  }

  testing_support::TempDir dir;
  std::shared_ptr<engine::GameObject> demoAtlas;
  std::unique_ptr<lua::State> lua;
};

TEST_F(DemoScreensTest, TheLoginsNameFieldAndRememberMeKeepTheNameForTheNextStart) {
  Show("login");
  ASSERT_TRUE(lua->DoString("screens.showLogin(Engine.GameObject.Find('Login(Clone)'),"
                            " 'guest', function(name) print('demo: logging in as ' .. name) end)",
                            "login"))
      << testing::PrintToString(Messages(engine::LogType::Error));
  Frame();
  EXPECT_EQ(TakePrints(), std::vector<std::string>{"demo: the login window is up for guest"});
  Click(0, 70);  // the name field
  Key(KeyCode::A, true);
  Input::Inject(InputEvent::Text("Ann"));
  Frame();
  Click(-155, 5);  // "remember me"
  Click(0, 70);
  Key(KeyCode::Return);
  EXPECT_EQ(TakePrints(), (std::vector<std::string>{"demo: remember me on", "demo: logging in as Ann"}));
  EXPECT_EQ(dir.Read("data/remembered-name.txt"), "Ann");

  // The next start begins with the name, remembered.
  engine::GameObject::Destroy(engine::GameObject::Find("Login(Clone)"));
  Frame();
  Start();
  Show("login");
  ASSERT_TRUE(lua->DoString("screens.showLogin(Engine.GameObject.Find('Login(Clone)'),"
                            " 'guest', function() end)",
                            "again"));
  Frame();
  EXPECT_EQ(TakePrints(), std::vector<std::string>{"demo: the login window is up for Ann (remembered)"});
  ASSERT_TRUE(lua->DoString("local field, remember = screens.loginControls()\n"
                            "assert(field.value == 'Ann' and remember.value, 'the remembered name, ticked')",
                            "remembered"))
      << testing::PrintToString(Messages(engine::LogType::Error));
}

TEST_F(DemoScreensTest, TheLobbysVolumeSliderAndChatChannelList) {
  Show("lobby");
  ASSERT_TRUE(lua->DoString("screens.showLobby(Engine.GameObject.Find('Lobby(Clone)'))",
                            "lobby"))
      << testing::PrintToString(Messages(engine::LogType::Error));
  Frame();
  TakePrints();
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.8f) << "the slider's starting value";
  // The slider is 220 wide at (-200, -295): pressed a quarter along, dragged to its end.
  MouseButton(true, -255, -295);
  MouseTo(-90, -295);
  MouseButton(false, -90, -295);
  EXPECT_EQ(TakePrints(), (std::vector<std::string>{"demo: volume 0.25", "demo: volume 1.00"}));
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1.0f);
  // The channel's box at (140, -295), near the bottom: its list opens above it.
  Click(140, -295);
  ASSERT_TRUE(lua->DoString("local _, channel = screens.lobbyControls(); assert(channel.isOpen, 'open')", "open"));
  Key(KeyCode::DownArrow);
  Key(KeyCode::Return);
  EXPECT_EQ(TakePrints(), std::vector<std::string>{"demo: chat channel guild"});
  ASSERT_TRUE(lua->DoString("local _, channel = screens.lobbyControls()\n"
                            "assert(channel.value == 'guild' and not channel.isOpen, 'picked and closed')\n"
                            "local line = Engine.GameObject.Find('Lobby(Clone)')\n"
                            "local text = line.transform:Find('Chat/Grid'):GetChild(0):Find('Text').gameObject:GetComponent('UILabel').text\n"
                            "assert(text:find('you are on #guild', 1, true), text)",
                            "picked"))
      << testing::PrintToString(Messages(engine::LogType::Error));
}

}  // namespace
