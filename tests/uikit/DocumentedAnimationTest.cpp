// The script of docs/ui.md's "Frame-by-frame animation" runs as the page
// shows it: the coin spins through its eight frames once, fades, and spins
// again when asked.
#include <gtest/gtest.h>

#include <string>

#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/DocBlocks.h"
#include "uikit/UISpriteAnimation.h"
#include "uikit/UiFixture.h"

namespace {

// Runs the page's Lua block against a hud panel and an atlas built here, then steps engine frames
// of 1/60 second and reads the sprite the script made. The frame counts build on each other, so a
// frame added early shifts the later checks.
class DocumentedAnimation : public ui_test::UiFixture {};

TEST_F(DocumentedAnimation, TheCoinOfTheUiPageSpinsOnceFadesAndSpinsAgain) {
  Holmfast::RegisterHostClasses();
  Child(root, "hud")->AddComponent<uikit::UIPanel>();
  std::vector<uikit::UISpriteData> sprites{{.name = "spark", .width = 4, .height = 4}};
  // Added from coin_07 down to coin_00 behind an unrelated spark, so playing in atlas order or
  // counting the spark would fail the checks.
  for (int i = 7; i >= 0; --i) sprites.push_back({.name = "coin_0" + std::to_string(i), .width = 8, .height = 8});
  Atlas("effects atlas", sprites);

  lua::State lua;
  ASSERT_TRUE(lua.DoString(testing_support::CodeBlockOf(HOLMFAST_UI_DOC, "## Frame-by-frame animation", "lua"), "ui.md"));
  engine::GameObject* coin = engine->Find("ui/hud/coin");
  ASSERT_NE(coin, nullptr);
  auto* sprite = coin->GetComponent<uikit::UISprite>();
  auto* spin = coin->GetComponent<uikit::UISpriteAnimation>();
  Frame(1.0 / 60);
  EXPECT_EQ(sprite->spriteName(), "coin_00");
  EXPECT_EQ(spin->frames(), 8);
  // With the one before, 40 frames have run: coin_07 is still up, and the next frame ends the run.
  Frames(39, 1.0 / 60);
  EXPECT_EQ(sprite->spriteName(), "coin_07") << "five engine frames a sprite frame";
  EXPECT_TRUE(spin->isPlaying());
  Frame(1.0 / 60);
  EXPECT_FALSE(spin->isPlaying()) << "8 frames at 12 a second: 40 engine frames";
  Frames(16, 1.0 / 60);
  EXPECT_FLOAT_EQ(sprite->alpha(), 0) << "faded out in a quarter of a second";
  EXPECT_EQ(sprite->spriteName(), "coin_07");

  // No frame runs before the next two checks, so the call itself must reset sprite and alpha.
  ASSERT_TRUE(lua.Call("SpinAgain"));
  EXPECT_EQ(sprite->spriteName(), "coin_00");
  EXPECT_FLOAT_EQ(sprite->alpha(), 1);
  Frames(5, 1.0 / 60);
  EXPECT_EQ(sprite->spriteName(), "coin_01");
  EXPECT_TRUE(spin->isPlaying());
}

}  // namespace
