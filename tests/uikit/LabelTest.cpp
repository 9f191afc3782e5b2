// UILabel on scene objects: the overflow methods, where the text block
// stands in the rectangle, effects, links under a world position, and a
// label printed again when its font's texture grew under it.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "uikit/TextFixtures.h"
#include "uikit/text/UILabel.h"

namespace {

using testing_support::EngineFixture;
using text_test::Blocks;
using uikit::UIGeometry;
using uikit::UILabel;
using Overflow = uikit::UILabel::Overflow;

class LabelTest : public EngineFixture {
 protected:
  UILabel* AddLabel(const std::string& text, int width, int height, Overflow overflow) {
    auto* label = engine::GameObject::Create("label")->AddComponent<UILabel>();
    label->SetFont(font);
    label->SetFontSize(10);
    label->SetDimensions(width, height);
    label->SetPivot(uikit::UIWidget::Pivot::TopLeft);
    label->SetOverflowMethod(overflow);
    label->SetText(text);
    return label;
  }
  static UIGeometry Filled(UILabel& label) {
    UIGeometry g;
    label.OnFill(g);
    return g;
  }

  std::shared_ptr<uikit::BitmapFont> font = Blocks();
};

TEST_F(LabelTest, OverflowMethodsShrinkClampOrResize) {
  // At size 10 the text takes three lines of 60 pixels: "abc def ", "ghi jkl ", "mno".
  const std::string text = "abc def ghi jkl mno";
  struct Case {
    Overflow overflow;
    int finalSize, width, height;
    std::size_t quads;
  };
  const std::vector<Case> cases = {
      {Overflow::ShrinkContent, 9, 60, 20, 15},   // at 9, two lines fit in 20
      {Overflow::ClampContent, 10, 60, 20, 12},   // the third line is left out
      {Overflow::ResizeFreely, 10, 106, 10, 15},  // one line
      {Overflow::ResizeHeight, 10, 60, 30, 15},
  };
  for (const Case& c : cases) {
    UILabel* label = AddLabel(text, 60, 20, c.overflow);
    EXPECT_EQ(label->finalFontSize(), c.finalSize) << static_cast<int>(c.overflow);
    const UIGeometry g = Filled(*label);
    EXPECT_EQ(label->width(), c.width) << static_cast<int>(c.overflow);
    EXPECT_EQ(label->height(), c.height) << static_cast<int>(c.overflow);
    EXPECT_EQ(g.verts.size(), c.quads * 4) << static_cast<int>(c.overflow);
    EXPECT_LE(label->printedSize().y, static_cast<float>(label->height()));
  }
}

TEST_F(LabelTest, AChangedSizeOrTextIsLaidOutAgain) {
  UILabel* label = AddLabel("abc def", 60, 20, Overflow::ResizeHeight);
  Frame();
  EXPECT_EQ(label->height(), 10);
  label->SetWidth(30);
  EXPECT_EQ(label->printedSize().y, 20);  // "abc ", "def"
  label->SetText("abc def ghi");
  EXPECT_EQ(label->printedSize().y, 30);
  EXPECT_EQ(label->height(), 30);
  label->ClearDirty();
  label->SetText("abc def ghi");
  EXPECT_FALSE(label->isDirty());
}

TEST_F(LabelTest, TheTextBlockStandsWhereThePivotIs) {
  struct Case {
    uikit::UIWidget::Pivot pivot;
    float glyphTop;  // in local space, for a 60x30 rectangle and one 10-pixel line
    float glyphLeft;
  };
  const std::vector<Case> cases = {
      {uikit::UIWidget::Pivot::TopLeft, 0, 0},
      {uikit::UIWidget::Pivot::Center, 5, -30},        // the middle: 10 above, 10 below
      {uikit::UIWidget::Pivot::BottomRight, 10, -60},  // the bottom
  };
  for (const Case& c : cases) {
    UILabel* label = AddLabel("a", 60, 30, Overflow::ClampContent);
    label->SetPivot(c.pivot);
    const UIGeometry g = Filled(*label);
    ASSERT_EQ(g.verts.size(), 4u);
    EXPECT_EQ(g.verts[1].y, c.glyphTop) << static_cast<int>(c.pivot);  // the glyph is as tall as the ascent
    EXPECT_EQ(g.verts[0].x, c.glyphLeft) << static_cast<int>(c.pivot);
  }
}

TEST_F(LabelTest, ShadowAndOutlineDrawCopiesBehindTheText) {
  UILabel* label = AddLabel("ab", 60, 20, Overflow::ClampContent);
  label->SetColor({1, 1, 1, 0.5f});
  const UIGeometry plain = Filled(*label);
  label->SetEffectStyle(UILabel::Effect::Shadow);
  label->SetEffectDistance({2, 3});
  const UIGeometry shadow = Filled(*label);
  ASSERT_EQ(shadow.verts.size(), 2 * plain.verts.size());
  EXPECT_EQ(shadow.verts[0].x, plain.verts[0].x + 2);
  EXPECT_EQ(shadow.verts[0].y, plain.verts[0].y - 3);
  EXPECT_EQ(shadow.cols[0], (engine::Color32{0, 0, 0, 128}));  // the effect colour at the text's alpha
  EXPECT_EQ(shadow.verts[plain.verts.size()].x, plain.verts[0].x);  // the text itself comes last, on top
  label->SetEffectStyle(UILabel::Effect::Outline);
  EXPECT_EQ(Filled(*label).verts.size(), 5 * plain.verts.size());
}

TEST_F(LabelTest, TheLinkUnderAWorldPositionIsFoundThroughTheTransform) {
  UILabel* label = AddLabel("go [url=shop]shop[/url]", 100, 20, Overflow::ClampContent);
  label->transform().localPosition = {100, 50, 0};
  // "g" 0-6, "o" 6-12, " " 12-16, "s" 16-22 from the top left corner.
  EXPECT_EQ(label->GetUrlAtPosition({118, 45, 0}), "shop");
  EXPECT_EQ(label->GetCharacterIndexAtPosition({118, 45, 0}, true), 13);
  EXPECT_EQ(label->GetUrlAtPosition({103, 45, 0}), "");
  EXPECT_EQ(label->GetUrlAtPosition({118, 25, 0}), "");  // below the line
  label->SetSupportEncoding(false);
  EXPECT_EQ(label->GetUrlAtCharacterIndex(3), "");       // without markup there are no links
}

TEST_F(LabelTest, LineColoursSwitchTheLockOn) {
  UILabel* label = AddLabel("[u]a", 60, 20, Overflow::ClampContent);
  EXPECT_FALSE(label->lockLineColor());
  label->SetUnderlineColor({1, 0, 0, 1});
  EXPECT_TRUE(label->lockLineColor());
  EXPECT_EQ(Filled(*label).cols[4], (engine::Color32{255, 0, 0, 255}));
  label->SetLockLineColor(false);
  EXPECT_EQ(Filled(*label).cols[4], (engine::Color32{255, 255, 255, 255}));
}

TEST_F(LabelTest, ALabelIsPrintedAgainWhenItsFontTextureGrew) {
  auto face = text_test::DejaVu();
  ASSERT_TRUE(face);
  UILabel* first = AddLabel("Hello", 200, 60, Overflow::ClampContent);
  first->SetFont(face);
  Filled(*first);
  first->ClearDirty();
  Frame();
  EXPECT_FALSE(first->isDirty());

  // Another label needs many new glyphs, large: the atlas grows.
  UILabel* second = AddLabel("", 2000, 2000, Overflow::ClampContent);
  second->SetFont(face);
  second->SetFontSize(60);
  std::string many;
  for (char32_t c = U'A'; c <= U'z'; ++c) many += static_cast<char>(c);
  second->SetText(many + "0123456789");
  Filled(*second);
  ASSERT_GT(face->generation(), 0);
  Frame();
  EXPECT_TRUE(first->isDirty());
}

}  // namespace
