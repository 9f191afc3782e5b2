// The collapsed console drawn for real: the "DEBUGGER" window with its FPS
// button, through the off-screen display (EGL surfaceless on Mesa's software
// rasteriser) and the GUI renderer, compared with a reference image. Without
// EGL the test skips and says why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "debug/ProfilerLog.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Display.h"
#include "engine/platform/desktop/DesktopBackends.h"
#include "support/EngineFixture.h"
#include "support/PixelCompare.h"
#include "support/SetupSkip.h"

namespace {

// Scale 0.75: the window is 135 x 90 at y 120, the font 18 pixels.
constexpr int kWidth = 960, kHeight = 540;
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using Rgba = std::array<int, 4>;

::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance) {
  for (int c = 0; c < 4; ++c)
    if (std::abs(actual[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure() << actual[0] << " " << actual[1] << " " << actual[2] << " " << actual[3];
  return ::testing::AssertionSuccess();
}

// The player's off-screen display at the console's test size.
class ConsolePixelTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    setenv("LP_NUM_THREADS", "2", 1);
    std::string error;
    display = engine::Display::Open(engine::DesktopBackends(), engine::DisplayKind::OffScreen, "console", kWidth, kHeight, error);
    if (!display) SKIP_UNLESS_CI() << "no off-screen display: " << error;
    engine::Screen::SetDisplay({kWidth, kHeight});
    engine::Screen::SetResolution(kWidth, kHeight, true);
  }

  std::unique_ptr<engine::Display> display;
};

TEST_F(ConsolePixelTest, TheCollapsedConsoleMatchesTheReference) {
  auto* console = engine::GameObject::Create("GameManager")->AddComponent<Holmfast::ProfilerLog>();
  // Frames of exactly 1/32 s for over two seconds, each drawn as the player
  // draws it: the rate shown is 32 from the second measurement on (the first
  // also counts the starting frame).
  for (int i = 0; i < 70; ++i) {
    Frame(1.0 / 32);
    display->Draw();
  }
  ASSERT_EQ(console->fps, 32);
  ASSERT_FALSE(console->expansion);
  auto frame = display->ReadFrame();
  ASSERT_EQ(frame->width(), kWidth);
  ASSERT_EQ(frame->height(), kHeight);

  // The button, white-tinted so in the style's own blue at 40% over the
  // window's near-black, spans x 10..124, y 140..191; its text is centred.
  const Rgba button{34, 68, 108, 255}, window{14, 14, 14, 255}, background{0, 0, 0, 255};
  for (auto [x, y] : {std::pair{14, 144}, {14, 166}, {120, 188}})
    EXPECT_TRUE(Near(testing_support::PixelAt(*frame, x, y), button, 2)) << "button at " << x << "," << y;
  for (auto [x, y] : {std::pair{5, 200}, {130, 166}})
    EXPECT_TRUE(Near(testing_support::PixelAt(*frame, x, y), window, 2)) << "window at " << x << "," << y;
  for (auto [x, y] : {std::pair{60, 100}, {140, 166}, {60, 215}, {kWidth - 1, kHeight - 1}})
    EXPECT_TRUE(Near(testing_support::PixelAt(*frame, x, y), background, 0)) << "background at " << x << "," << y;

  EXPECT_TRUE(testing_support::MatchesReference(*frame, kData / "console_collapsed.png", 8));
}

// A skin dresses the console: its window and button in the skin's colours.
TEST_F(ConsolePixelTest, TheConsoleWearsItsSkin) {
  auto* console = engine::GameObject::Create("GameManager")->AddComponent<Holmfast::ProfilerLog>();
  console->skin = std::make_shared<engine::GUISkin>();
  console->skin->window = {0.5f, 0, 0, 1};
  console->skin->button = {0, 0.5f, 0, 1};
  Frame(1.0 / 32);
  display->Draw();
  auto frame = display->ReadFrame();
  EXPECT_TRUE(Near(testing_support::PixelAt(*frame, 14, 144), {0, 128, 0, 255}, 2)) << "the button";
  EXPECT_TRUE(Near(testing_support::PixelAt(*frame, 5, 200), {128, 0, 0, 255}, 2)) << "the window";
}

// The first frame draws with the font texture it makes on the way: it is not
// blank.
TEST_F(ConsolePixelTest, TheFirstFrameIsDrawnWhole) {
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::ProfilerLog>();
  Frame(1.0 / 32);
  display->Draw();
  auto frame = display->ReadFrame();
  EXPECT_TRUE(Near(testing_support::PixelAt(*frame, 14, 144), {34, 68, 108, 255}, 2)) << "the button";
  EXPECT_TRUE(Near(testing_support::PixelAt(*frame, 5, 200), {14, 14, 14, 255}, 2)) << "the window";
}

}  // namespace
