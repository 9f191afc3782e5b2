// A recorded run of a screen of controls, replayed frame by frame with its
// recorded frame times, as `holmfast-player --replay` plays one: a box
// ticked (which starts a coin spinning once), a slider dragged, a list
// opened and an item picked, the coin played to its end. The fixture's
// screen is 1280x720 pixels with the UI's origin at its centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/ControlsFixture.h"
#include "uikit/TextFixtures.h"
#include "uikit/UISpriteAnimation.h"

namespace {

class ControlsReplayTest : public controls_test::ControlsFixture {};

TEST_F(ControlsReplayTest, ARecordedRunTicksDragsPicksAndPlaysToTheEnd) {
  std::vector<std::string> told;
  auto* remember = controls_test::Toggle(panel->gameObject(), atlas, "remember", {-200, 100, 0});
  remember->duration = 0;
  auto* volume = controls_test::MakeBar<uikit::UISlider>(panel->gameObject(), atlas, "volume", {0, 100, 0}, 200, 20);
  volume->SetValue(0);
  auto* channel = controls_test::Popup(panel->gameObject(), atlas, text_test::Blocks(), "channel", {0, -100, 0},
                                       {"world", "guild", "party"});
  channel->SetValue("world");
  auto coins = Atlas("coins", {{.name = "coin_0", .width = 8, .height = 8}, {.name = "coin_1", .width = 8, .height = 8},
                               {.name = "coin_2", .width = 8, .height = 8}});
  engine::GameObject* coin = controls_test::Object(panel->gameObject(), "coin", {200, 0, 0});
  coin->AddComponent<uikit::UISprite>()->SetAtlas(coins);
  auto* spin = coin->AddComponent<uikit::UISpriteAnimation>();
  spin->SetNamePrefix("coin_");
  spin->SetFramesPerSecond(10);
  spin->loop = false;
  spin->Pause();
  remember->onChange = [&](bool on) {
    told.push_back(on ? "remember" : "forget");
    if (on) spin->Play();
  };
  volume->onChange = [&](float value) { told.push_back("volume " + std::to_string(value).substr(0, 4)); };
  channel->onChange = [&](const std::string& value) { told.push_back("channel " + value); };
  spin->onFinished = [&] { told.push_back("spun"); };

  // The box at (440, 460); the slider from x 540 to 740 at y 460, pressed
  // at a quarter and dragged to three quarters; the list's box at (640,
  // 260), its third item 47 below the box's middle. A tenth of a second a
  // frame, the frames counted from the run's start.
  const std::string recording =
      "# Holmfast input recording\n"
      "1 time 0.1\n2 time 0.1\n2 key-down 323 440 460\n3 time 0.1\n3 key-up 323 440 460\n"
      "4 time 0.1\n4 mouse-move 590 460\n4 key-down 323 590 460\n5 time 0.1\n5 mouse-move 640 460\n"
      "6 time 0.1\n6 mouse-move 690 460\n7 time 0.1\n7 key-up 323 690 460\n"
      "8 time 0.1\n8 mouse-move 640 260\n8 key-down 323 640 260\n9 time 0.1\n9 key-up 323 640 260\n"
      "10 time 0.1\n10 mouse-move 640 213\n11 time 0.1\n11 key-down 323 640 213\n12 time 0.1\n"
      "12 key-up 323 640 213\n13 time 0.1\n14 time 0.1\n";
  Frame();
  std::string shown;
  Replay(recording, 14, [&](std::int64_t) {
    const std::string& name = coin->GetComponent<uikit::UISprite>()->spriteName();
    shown += name.empty() ? '-' : name.back();
  });
  EXPECT_EQ(told, (std::vector<std::string>{"remember", "volume 0.25", "volume 0.50", "spun", "volume 0.75",
                                            "channel party"}));
  EXPECT_TRUE(remember->value());
  EXPECT_FLOAT_EQ(volume->value(), 0.75f);
  EXPECT_EQ(channel->value(), "party");
  EXPECT_FALSE(channel->isOpen());
  EXPECT_EQ(shown, "00122222222222") << "from the tick's frame on, a frame each tenth, then it stays on its last";
  EXPECT_FALSE(spin->isPlaying());
}

}  // namespace
