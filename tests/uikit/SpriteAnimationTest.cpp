// Sprite animations frame by frame on the manual clock: which frame each
// frame of the engine shows at various rates, the end of an animation that
// does not loop and its replay, pixel sizes, the frames an atlas gives, and
// an animation authored in a template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "engine/assets/TextAsset.h"
#include "startup/Bindings.h"
#include "support/AllocationCount.h"
#include "uikit/UISpriteAnimation.h"
#include "uikit/UiFixture.h"

namespace {

using uikit::UISpriteAnimation;

// Drives one sprite and its animation with chosen time steps and checks which atlas frame is shown
// after each. The constructor puts both components on the same object, gives the sprite its atlas
// and the animation its name prefix, and counts calls to onFinished. Tests then set the rate and
// flags, advance time through Frame, and read the sprite's name, its size or the animation's
// state. The last test builds its own pair from a template instead.
class SpriteAnimation : public ui_test::UiFixture {
 protected:
  // Four frames of different sizes among other sprites, out of name order;
  // walk_03 is trimmed, its padding still part of its size.
  SpriteAnimation() {
    // The stored order differs from the name order, so playing 0, 1, 2, 3 depends on the animation
    // sorting the names. "walkway" shares only "walk" with the prefix and must be left out.
    atlas = Atlas("frames", {{.name = "walk_02", .x = 0, .y = 0, .width = 14, .height = 6},
                             {.name = "idle", .x = 16, .y = 0, .width = 16, .height = 16},
                             {.name = "walk_00", .x = 32, .y = 0, .width = 10, .height = 10},
                             {.name = "walk_03", .x = 0, .y = 16, .width = 8, .height = 8, .paddingLeft = 1,
                              .paddingBottom = 2, .paddingRight = 1, .paddingTop = 2},
                             {.name = "walk_01", .x = 16, .y = 16, .width = 12, .height = 8},
                             {.name = "walkway", .x = 32, .y = 16, .width = 4, .height = 4}});
    engine::GameObject* object = Child(panel->gameObject(), "hero");
    sprite = object->AddComponent<uikit::UISprite>();
    sprite->SetAtlas(atlas);
    animation = object->AddComponent<UISpriteAnimation>();
    animation->SetNamePrefix("walk_");
    animation->onFinished = [this] { ++finishes; };
  }

  // The frame shown, as the digit of its name ("walk_02" is '2').
  char Shown() const {
    const std::string& name = sprite->spriteName();
    // The length check alone would let "walkway" through, as it also has seven characters. Any
    // other sprite gives '?', which matches no expected string.
    return name.size() == 7 && name.starts_with("walk_0") ? name.back() : '?';
  }

  uikit::UISprite* sprite = nullptr;
  UISpriteAnimation* animation = nullptr;
  int finishes = 0;
};

TEST_F(SpriteAnimation, EachFrameShowsTheFrameItsTimeHasReached) {
  struct Case {
    const char* what;
    int fps;
    bool loop;
    double dt;
    float timeScale;
    bool ignoreTimeScale;
    std::string shown;  // the frame after each engine frame, the first one included
  };
  // The expected digit is the elapsed time times the rate, rounded down, modulo the four frames
  // when looping. At 24 fps and 60 Hz each step adds 0.4, so steps 0 to 2 show 0, steps 3 and 4
  // show 1, and steps 5 to 7 show 2. With 0.25 s steps at 10 fps the positions are 0, 2.5, 5, 7.5
  // and 10, which gives 02132.
  const Case cases[] = {
      {"10 fps at 30 Hz: a frame every third", 10, true, 1.0 / 30, 1, true, "0001112223330001"},
      {"once: it stays on the last frame", 10, false, 1.0 / 30, 1, true, "0001112223333333"},
      {"24 fps at 60 Hz: two or three engine frames each", 24, true, 1.0 / 60, 1, true, "000112223300"},
      {"a long frame skips frames", 10, true, 0.25, 1, true, "02132"},
      {"frame times a hair short of 0.7 s still reach seven frames", 10, true, 0.7, 1, true, "0321"},
      {"a frame for every engine frame", 60, true, 1.0 / 60, 1, true, "0123012"},
      {"a paused game's UI still plays", 30, true, 1.0 / 30, 0, true, "01230"},
      {"in game time, time scale 0 holds it", 30, true, 1.0 / 30, 0, false, "00000"},
      {"in game time, at half speed", 30, true, 1.0 / 30, 0.5f, false, "0011223"},
      {"0 fps holds the first frame", 0, true, 1.0 / 30, 1, true, "0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animation->SetFramesPerSecond(c.fps);
    animation->loop = c.loop;
    animation->ignoreTimeScale = c.ignoreTimeScale;
    engine->SetTimeScale(c.timeScale);
    // All the cases use the same animation, and the first leaves it on walk_01. These two calls
    // together bring it back to the first frame for the next case.
    animation->RebuildSpriteList();
    animation->Play();
    std::string shown;
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      // The first step has zero length, so the first digit is the starting frame and digit i
      // stands for i steps of time.
      Frame(i == 0 ? 0 : c.dt);
      shown += Shown();
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(SpriteAnimation, AnAnimationThatDoesNotLoopEndsOnceAndReplaysToItsEnd) {
  animation->SetFramesPerSecond(10);
  animation->loop = false;
  Frame();
  EXPECT_EQ(animation->frames(), 4) << "walk_00 to walk_03: not idle, nor walkway";
  EXPECT_TRUE(animation->isPlaying());
  // Three steps reach 0.3 s, where the last frame only begins. The animation ends at 0.4 s, after
  // the next step.
  Frames(3, 0.1);
  EXPECT_EQ(Shown(), '3');
  EXPECT_TRUE(animation->isPlaying()) << "the last frame has its own tenth of a second";
  EXPECT_EQ(finishes, 0);
  Frame(0.1);
  EXPECT_FALSE(animation->isPlaying());
  EXPECT_EQ(finishes, 1);
  Frames(5, 0.1);
  EXPECT_EQ(Shown(), '3') << "it stays on its last frame";
  EXPECT_EQ(finishes, 1) << "and finishes once";

  animation->Play();
  // No frame has run since Play, so the sprite must change within the call itself.
  EXPECT_EQ(Shown(), '0') << "a finished animation plays again from the start";
  std::string replay;
  for (int i = 0; i < 6; ++i) {
    Frame(0.1);
    replay += Shown();
  }
  // The fourth step ends the replay, and the two after it must neither move the frame nor call
  // onFinished again.
  EXPECT_EQ(replay, "123333");
  EXPECT_EQ(finishes, 2) << "replayed to its end";
  EXPECT_FALSE(animation->isPlaying());
}

TEST_F(SpriteAnimation, PauseHoldsTheFrameAndResetGoesBackToTheFirst) {
  animation->SetFramesPerSecond(10);
  Frame();
  Frames(2, 0.1);
  EXPECT_EQ(Shown(), '2');
  animation->Pause();
  Frames(5, 0.1);
  EXPECT_EQ(Shown(), '2');
  EXPECT_FALSE(animation->isPlaying());
  animation->ResetToBeginning();
  EXPECT_EQ(Shown(), '0') << "at once";
  Frame(0.1);
  EXPECT_EQ(Shown(), '0') << "still paused";
  animation->Play();
  // Two half steps make up one tenth of a second. Had the paused step before Play been counted,
  // the first half step would already show frame 1.
  Frame(0.05);
  EXPECT_EQ(Shown(), '0');
  Frame(0.05);
  EXPECT_EQ(Shown(), '1') << "playing on from the frame shown";
  EXPECT_EQ(animation->frameIndex(), 1);
}

TEST_F(SpriteAnimation, PlayingThroughItsFramesAllocatesNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  animation->SetFramesPerSecond(60);
  // Two full rounds run first, so that whatever is allocated on first use is done before the
  // counting starts.
  Frames(8, 1.0 / 60);
  const int before = animation->frameIndex();
  // The count covers whole engine frames, not just the animation. Seven steps over four frames
  // include a wrap to the start, and they end on a different index, so an animation that stood
  // still would fail the next check.
  EXPECT_EQ(testing_support::AllocationsOf([&] { Frames(7, 1.0 / 60); }), 0);
  EXPECT_EQ(animation->frameIndex(), (before + 7) % 4) << "a new frame each engine frame";
}

TEST_F(SpriteAnimation, TheSpriteTakesEachFramesPixelSizeWhenSnapping) {
  animation->SetFramesPerSecond(10);
  // Neither coordinate is whole, so the later check can tell that snapping rounds the position:
  // 3.4 becomes 3 and -2.6 becomes -3.
  sprite->gameObject()->transform().localPosition = {3.4f, -2.6f, 0};
  struct Size {
    int width, height;
    bool operator==(const Size&) const = default;
  };
  std::vector<Size> sizes;
  Frame();
  // The size is read before each step, so the first entry belongs to walk_00. The step after the
  // fourth reading wraps the animation back to walk_00. The trimmed walk_03 counts as 8+1+1 wide
  // and 8+2+2 high.
  for (int i = 0; i < 4; ++i, Frame(0.1)) sizes.push_back({sprite->width(), sprite->height()});
  EXPECT_EQ(sizes, (std::vector<Size>{{10, 10}, {12, 8}, {14, 6}, {10, 12}})) << "walk_03 with its padding";
  EXPECT_EQ(sprite->gameObject()->transform().localPosition, (engine::Vector3{3, -3, 0})) << "on whole units";

  animation->snap = false;
  // No frame is 40x30, so the size survives the next three frame changes only if the animation
  // leaves it alone.
  sprite->SetDimensions(40, 30);
  Frames(3, 0.1);
  EXPECT_EQ(Shown(), '3');
  EXPECT_EQ(sprite->width(), 40);
  EXPECT_EQ(sprite->height(), 30);
}

TEST_F(SpriteAnimation, TheFramesComeFromTheSpritesAtlasByPrefix) {
  Frame();
  // The new prefix takes effect with no engine frame in between: both the count and the sprite
  // shown are checked right away.
  animation->SetNamePrefix("idle");
  EXPECT_EQ(animation->frames(), 1);
  EXPECT_EQ(sprite->spriteName(), "idle");
  animation->SetNamePrefix("walk_");
  Frame(0.1);
  EXPECT_EQ(animation->frames(), 4);

  // Another atlas on the sprite: its frames, from the first.
  auto other = Atlas("other", {{.name = "walk_1", .width = 4, .height = 4}, {.name = "walk_0", .width = 4, .height = 4}});
  // Only the sprite is told of the new atlas. The animation picks up the change during the next
  // frame, without a call to RebuildSpriteList.
  sprite->SetAtlas(other);
  Frame(0.1);
  EXPECT_EQ(animation->frames(), 2);
  EXPECT_EQ(sprite->spriteName(), "walk_0");

  // The atlas's sprites changed: read again when asked.
  other->SetSprites({{.name = "walk_2", .width = 4, .height = 4}, {.name = "walk_0", .width = 4, .height = 4},
                     {.name = "walk_1", .width = 4, .height = 4}});
  // Here the atlas object stays the same and only its contents differ, so the rebuild is requested
  // explicitly, and the new count is there at once.
  animation->RebuildSpriteList();
  EXPECT_EQ(animation->frames(), 3);
  sprite->SetAtlas(nullptr);
  Frame(0.1);
  EXPECT_EQ(animation->frames(), 0) << "no atlas, no frames";
}

TEST_F(SpriteAnimation, AnAnimationAuthoredInATemplatePlaysWhenInstantiated) {
  Holmfast::RegisterHostClasses();
  const std::string table =
      R"({"width": 32, "height": 8, "sprites": [{"name": "coin_1", "x": 8, "y": 0, "width": 8, "height": 8},
          {"name": "coin_0", "x": 0, "y": 0, "width": 6, "height": 8}, {"name": "coin_2", "x": 16, "y": 0, "width": 4, "height": 8}]})";
  auto tableAsset = std::make_shared<engine::TextAsset>("coin.atlas", std::vector<std::uint8_t>(table.begin(), table.end()));
  // The sprite's atlas field refers to the child object, whose UIAtlas takes its sprites from the
  // text asset. The lookup returns that asset for whatever name it is asked.
  auto tree = engine::ReadObjectTemplate(R"({"name": "coin", "components": [
      {"type": "UISprite", "fields": {"atlas": {"object": "atlas"}, "depth": 2}},
      {"type": "UISpriteAnimation", "fields": {"namePrefix": "coin_", "framesPerSecond": 5, "loop": false}}],
      "children": [{"name": "atlas", "components": [{"type": "UIAtlas", "fields": {"spriteTable": {"asset": "coin.atlas"}}}]}]})",
                                         [&](std::string_view) { return tableAsset; });
  engine::GameObject* coin = engine::GameObject::Instantiate(*tree);
  coin->transform().SetParent(&panel->gameObject()->transform(), false);
  auto* animated = coin->GetComponent<UISpriteAnimation>();
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->namePrefix(), "coin_");
  EXPECT_EQ(animated->framesPerSecond(), 5);
  EXPECT_FALSE(animated->loop);
  EXPECT_TRUE(animated->snap) << "the default";
  auto* coinSprite = coin->GetComponent<uikit::UISprite>();
  std::vector<std::string> shown;
  Frame();
  // At 5 fps a step of 0.2 s is one frame. The width after the colon shows that the sprite was
  // resized along with the name. The third step reaches the end at 0.6 s, so the fourth entry
  // repeats coin_2.
  for (int i = 0; i < 4; ++i, Frame(0.2)) shown.push_back(coinSprite->spriteName() + ":" + std::to_string(coinSprite->width()));
  EXPECT_EQ(shown, (std::vector<std::string>{"coin_0:6", "coin_1:8", "coin_2:4", "coin_2:4"}));
  EXPECT_FALSE(animated->isPlaying());
}

}  // namespace
