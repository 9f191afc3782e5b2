/*
 * Checks the switch of screen height, its size listeners and the re-layouts that follow it.
 * FixScreen takes a height, works out the width from the display's ratio and goes full screen; the
 * current height, a height of 0 and an iPhone leave the screen alone. Listeners hear a size change
 * at once, while re-layouts of components on the host object wait for the dispatcher's next step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "host/UtilScreen.h"
#include "support/EngineFixture.h"

using engine::GameObject;
using engine::LogType;
using engine::Screen;
namespace Util = Holmfast::Util;

namespace {

class UtilScreenTest : public testing_support::EngineFixture {
 protected:
  // FixScreen does nothing on an iPhone, so the tests start on a platform where it acts.
  UtilScreenTest() { engine::Application::SetPlatform(engine::RuntimePlatform::Android); }
};

TEST_F(UtilScreenTest, KeepsTheDisplaysRatioWithTheWidthRoundedDown) {
  struct Case {
    int displayWidth, displayHeight, height;
    int width;
  };
  // The height is divided by the ratio's smaller part in whole numbers first, then multiplied: 720
  // / 6 = 120 and 120 * 13 = 1560. At 20:9 the 700 / 9 gives 77 and 77 * 20 = 1540, where the
  // unrounded ratio would give 1555.
  for (Case c : std::vector<Case>{{2340, 1080, 720, 1560},   // 13:6
                                  {2400, 1080, 700, 1540},   // 20:9, 700 / 9 = 77
                                  {1920, 1080, 540, 960},    // 16:9
                                  {2560, 1600, 1000, 1600},  // 8:5
                                  {1280, 720, 1080, 1920}}) {  // higher than the display: scaled up alike
    SCOPED_TRACE(testing::Message() << c.displayWidth << "x" << c.displayHeight << " at " << c.height);
    Screen::SetDisplay({c.displayWidth, c.displayHeight});
    // Puts the height back to the display's, so that the switch is a real change, and windowed, so
    // that full screen afterwards can only come from FixScreen.
    Screen::SetResolution(c.displayWidth, c.displayHeight, false);
    // Leaves just the messages of the FixScreen call below to be compared.
    log.clear();
    Util::FixScreen(c.height);
    EXPECT_EQ(Screen::width(), c.width);
    EXPECT_EQ(Screen::height(), c.height);
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_EQ(Messages(LogType::Info), std::vector<std::string>{std::to_string(c.height)});
  }
}

TEST_F(UtilScreenTest, TheCurrentHeightAnIPhoneAndNoHeightChangeNothing) {
  Screen::SetDisplay({2340, 1080});
  // Windowed at the very height asked for next, so a needless switch would show as full screen.
  Screen::SetResolution(1560, 720, false);
  Util::FixScreen(720);
  EXPECT_EQ(Screen::width(), 1560);
  EXPECT_FALSE(Screen::fullScreen());
  EXPECT_TRUE(log.empty()) << "nothing logged for the current height";

  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  Util::FixScreen(540);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_TRUE(log.empty());

  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  // Unlike the two cases above, a height of 0 is refused with a warning.
  Util::FixScreen(0);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_TRUE(Logged(LogType::Warning, "FixScreen: no height 0"));
}

TEST_F(UtilScreenTest, SizeListenersHearTheSwitchAndTheWindow) {
  Screen::SetDisplay({2340, 1080});
  std::vector<std::pair<int, int>> heard;
  int id = Screen::AddSizeListener([&](int w, int h) { heard.emplace_back(w, h); });
  // Reports 1560 x 720 to the listener, so the resize to the same size that follows adds no second
  // entry.
  Util::FixScreen(720);
  Screen::OnWindowResized(1560, 720);  // the window followed: no change
  Screen::OnWindowResized(1000, 500);
  Screen::RemoveSizeListener(id);
  // The listener is gone, but the screen still takes the new size, which the width of 800 below
  // shows.
  Screen::OnWindowResized(800, 400);
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1560, 720}, {1000, 500}}));
  EXPECT_EQ(Screen::width(), 800);
}

struct Console final : engine::Component {
  int layouts = 0;
};

TEST_F(UtilScreenTest, ReLayoutsOfTheHostObjectRunInTheDispatchersNextStep) {
  Screen::SetDisplay({1920, 1080});
  auto* console = GameObject::Create("GameManager")->AddComponent<Console>();
  auto* elsewhere = GameObject::Create("Other")->AddComponent<Console>();
  // A second object with the host's name, so that only its destruction, and not its name, can keep
  // its re-layout from running.
  auto* gone = GameObject::Create("GameManager")->AddComponent<Console>();
  Util::AddScreenRelayout(console, [console] { ++console->layouts; });
  Util::AddScreenRelayout(elsewhere, [elsewhere] { ++elsewhere->layouts; });
  Util::AddScreenRelayout(gone, [] { FAIL() << "a destroyed component's re-layout ran"; });
  GameObject::Destroy(gone->gameObject());
  // Lets the destruction take effect before the switch; the re-layout was registered earlier and
  // is never removed by hand.
  Frame();

  Util::FixScreen(540);
  EXPECT_EQ(console->layouts, 0) << "not within the call";
  Frame();
  EXPECT_EQ(console->layouts, 1);
  EXPECT_EQ(elsewhere->layouts, 0) << "only the host object's";
  // One switch gives one re-layout, so further frames add none.
  Frames(3);
  EXPECT_EQ(console->layouts, 1);

  // The later switch to 720 is a real change again, so the count stays at 1 only because of this
  // removal.
  Util::RemoveScreenRelayout(console);
  Util::FixScreen(720);
  Frame();
  EXPECT_EQ(console->layouts, 1);
}

}  // namespace
