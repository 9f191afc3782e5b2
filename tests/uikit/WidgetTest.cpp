/*
 * Checks the state widgets keep between draws, without rendering anything: the dirty flag that
 * asks for a redraw, and the colour, alpha and fill values behind it. The flag tests use widgets
 * on game objects under the engine fixture, while the value tests use bare widgets on the stack.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/RenderMath.h"
#include "support/EngineFixture.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace {

using testing_support::EngineFixture;
using engine::Color;
using uikit::UILabel;
using uikit::UISprite;
using uikit::UIWidget;

class WidgetDirtyFlag : public EngineFixture {
 protected:
  // Member initialisers run after the EngineFixture base is built and again for each test, so
  // every test gets fresh, undrawn widgets.
  UISprite* sprite = engine::GameObject::Create("sprite")->AddComponent<UISprite>();
  UILabel* label = engine::GameObject::Create("label")->AddComponent<UILabel>();
};

TEST_F(WidgetDirtyFlag, ANewWidgetWaitsToBeDrawn) {
  EXPECT_TRUE(sprite->isDirty());
  EXPECT_TRUE(label->isDirty());
}

// Every setter marks the widget changed, and only when the value differs:
// a redraw per frame for an unchanged progress bar would defeat batching.
TEST_F(WidgetDirtyFlag, ASetterMarksOnlyARealChange) {
  struct Case {
    std::string name;
    UIWidget* widget;
    std::function<void()> set;
  };
  // Each value must differ from what the widget holds when its turn comes, since the sprite
  // carries its state from case to case: colour leaves alpha at 1, so 0.5 is still a change.
  const std::vector<Case> cases = {
      {"depth", sprite, [&] { sprite->SetDepth(3); }},
      {"colour", sprite, [&] { sprite->SetColor({1, 0, 0, 1}); }},
      {"alpha", sprite, [&] { sprite->SetAlpha(0.5f); }},
      {"sprite name", sprite, [&] { sprite->SetSpriteName("run1"); }},
      {"fill amount", sprite, [&] { sprite->SetFillAmount(0.25f); }},
      {"text", label, [&] { label->SetText("Verify local version"); }},
  };
  for (const Case& c : cases) {
    // A new widget is already dirty, so without this clear the first check would pass even if the
    // setter marked nothing.
    c.widget->ClearDirty();
    c.set();
    EXPECT_TRUE(c.widget->isDirty()) << c.name << ": a change";
    c.widget->ClearDirty();
    c.set();
    EXPECT_FALSE(c.widget->isDirty()) << c.name << ": the same value again";
  }
}

TEST(WidgetColour, AlphaIsTheColoursAlpha) {
  UIWidget widget;
  widget.SetColor({0.2f, 0.4f, 0.6f, 1});
  widget.SetAlpha(0.25f);
  EXPECT_EQ(widget.color(), (Color{0.2f, 0.4f, 0.6f, 0.25f}));
  EXPECT_FLOAT_EQ(widget.alpha(), 0.25f);
  EXPECT_EQ(UIWidget().color(), Color::White()) << "widgets start white and opaque";
}

TEST(UISprite, FillAmountStaysWithinZeroAndOne) {
  UISprite sprite;
  EXPECT_FLOAT_EQ(sprite.fillAmount(), 1.0f) << "a sprite starts whole";
  // NaN fails every ordered comparison, so a plain std::clamp would hand it back; it is expected
  // to become 0.
  for (auto [given, kept] : std::vector<std::pair<float, float>>{{0.5f, 0.5f}, {1.5f, 1}, {-0.2f, 0}, {NAN, 0}}) {
    sprite.SetFillAmount(given);
    EXPECT_FLOAT_EQ(sprite.fillAmount(), kept) << given;
  }
}

}  // namespace
