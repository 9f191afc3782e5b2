// Pictures inside text: a registered key between the expression prefix and
// suffix is laid out as one square of the font texture, 1.8 times the font
// size, and makes its line taller. Registered from C++ and from scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ScriptHostFixture.h"
#include "uikit/PixelFixture.h"
#include "uikit/TextFixtures.h"
#include "uikit/text/TextPrinter.h"
#include "uikit/text/UILabel.h"
#include "engine/core/Component.h"

namespace {

using text_test::Blocks;
using uikit::PrintSettings;
using uikit::TextLayout;
using uikit::TextPrinter;
using uikit::UIGeometry;

// Font size 10: a picture is 18 square; letters are 6 wide.
class ExpressionTest : public ::testing::Test {
 protected:
  void SetUp() override { TextPrinter::AddExpressionInfo("smile", 0.25f, 0.5f, 0.125f); }
  PrintSettings Settings() const {
    PrintSettings s;
    s.font = font.get();
    s.fontSize = 10;
    return s;
  }
  TextLayout Layout(const std::string& text, bool encoding = true) const {
    PrintSettings s = Settings();
    s.encoding = encoding;
    return TextPrinter::Layout(text, s);
  }
  std::shared_ptr<uikit::BitmapFont> font = Blocks();
};

TEST_F(ExpressionTest, ARegisteredKeyIsOneSquareAndAnUnknownOneIsText) {
  struct Case {
    std::string text;
    bool encoding;
    std::size_t placed;
    float width;
  };
  const std::vector<Case> cases = {
      {"a{smile}b", true, 3, 6 + 18 + 6},
      {"a{frown}b", true, 9, 7 * 6},      // not registered: all nine characters ("{" and "}" have no width here)
      {"a{smile}b", false, 9, 7 * 6},     // symbol encoding off
      {"ab{", true, 3, 12},               // a prefix at the end is text
      {"{smile", true, 6, 5 * 6},         // never closed
      {"{}", true, 2, 0},                 // the empty key is not registered
      {"{smile}{smile}", true, 2, 36},
  };
  for (const Case& c : cases) {
    const TextLayout layout = Layout(c.text, c.encoding);
    EXPECT_EQ(layout.placed.size(), c.placed) << c.text;
    EXPECT_EQ(layout.width, c.width) << c.text;
  }
}

TEST_F(ExpressionTest, SpacingFollowsAPictureAsAGlyph) {
  PrintSettings s = Settings();
  s.spacingX = 2;
  EXPECT_EQ(TextPrinter::CalculatePrintedSize("a{smile}b", s).x, (6 + 2) + (18 + 2) + 6);
}

TEST_F(ExpressionTest, ThePictureIsAQuadOfTheRegisteredSquareInItsOwnColour) {
  const PrintSettings s = Settings();
  UIGeometry g;
  TextPrinter::Print(Layout("a{smile}b"), s, {0, 0}, g);
  ASSERT_EQ(g.verts.size(), 3u * 4);
  // The line is 18 high: the picture fills it from the top, at the pen.
  const std::vector<engine::Vector3> corners = {{6, -18, 0}, {6, 0, 0}, {24, 0, 0}, {24, -18, 0}};
  const std::vector<engine::Vector2> uvs = {{0.25f, 0.5f}, {0.25f, 0.625f}, {0.375f, 0.625f}, {0.375f, 0.5f}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(g.verts[4 + v], corners[v]) << v;
    EXPECT_EQ(g.uvs[4 + v], uvs[v]) << v;
    EXPECT_EQ(g.cols[4 + v], (engine::Color32{51, 102, 153, 204})) << v;
  }
  // The letters moved down by the 8 the line grew: on the baseline at
  // -8 - 8, glyphs 8 high, as in a normal line.
  EXPECT_EQ(g.verts[0].y, -16);
  EXPECT_EQ(g.verts[1].y, -8);
  EXPECT_EQ(g.verts[8].y, -16);
  EXPECT_EQ(g.cols[0], (engine::Color32{255, 255, 255, 255}));
}

TEST_F(ExpressionTest, OnlyTheLineWithThePictureGrows) {
  PrintSettings s = Settings();
  s.spacingY = 2;
  const TextLayout layout = TextPrinter::Layout("ab\na{smile}\nc", s);
  ASSERT_EQ(layout.lines.size(), 3u);
  EXPECT_EQ(layout.lines[0].height, 10);
  EXPECT_EQ(layout.lines[1].top, -12);
  EXPECT_EQ(layout.lines[1].height, 18);
  EXPECT_EQ(layout.lines[2].top, -32);
  EXPECT_EQ(layout.lines[2].height, 10);
  EXPECT_EQ(layout.height, 10 + 2 + 18 + 2 + 10);
  EXPECT_EQ(layout.placed.back().baseline, -32 - 8);  // the normal height again
}

TEST_F(ExpressionTest, APictureWrapsLikeAGlyph) {
  PrintSettings s = Settings();
  s.regionWidth = 25;
  const std::string text = "ab{smile}c";
  EXPECT_EQ(text_test::LineTexts(TextPrinter::Layout(text, s), text),
            (std::vector<std::string>{"ab", "{smile}c"}));
}

TEST_F(ExpressionTest, DelimitersChangeOnlyWithBothGivenAndKeysKeepTheirFirstSquare) {
  TextPrinter::SetExpressionPrefixAndSuffix("", "]");
  EXPECT_EQ(TextPrinter::expressionPrefix(), U'{');
  TextPrinter::SetExpressionPrefixAndSuffix("<", "");
  EXPECT_EQ(TextPrinter::expressionPrefix(), U'{');
  TextPrinter::SetExpressionPrefixAndSuffix("[[", "]]");
  EXPECT_EQ(TextPrinter::expressionPrefix(), U'[');
  EXPECT_EQ(TextPrinter::expressionSuffix(), U']');
  EXPECT_EQ(Layout("a[smile]b").placed.size(), 3u);
  EXPECT_EQ(Layout("a{smile}b").placed.size(), 9u);
  EXPECT_EQ(Layout("[b]a").placed.size(), 1u);  // markup still wins over a key

  TextPrinter::AddExpressionInfo("smile", 0.75f, 0.75f, 0.25f);
  EXPECT_EQ(TextPrinter::FindExpression("smile")->x, 0.25f);
  TextPrinter::AddExpressionInfo("", 0, 0, 1);
  EXPECT_EQ(TextPrinter::FindExpression(""), nullptr);
}

// Scripts register delimiters and keys through Util; a label shows them.
class ExpressionScriptTest : public testing_support::ScriptHostFixture {};

TEST_F(ExpressionScriptTest, ScriptsRegisterDelimitersAndKeys) {
  Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end\n"}});
  Start();
  ASSERT_TRUE(StartedWith("game:0:0"));
  ASSERT_TRUE(lua()->DoString("Holmfast.Util.SetExpressionPrefixAndSuffix('<', '>')\n"
                              "Holmfast.Util.AddExpressionInfo('cry', 0, 0.5, 0.5)\n"
                              "Holmfast.Util.AddExpressionInfo('cry', 1, 1, 1)\n",
                              "test"));
  EXPECT_EQ(TextPrinter::expressionPrefix(), U'<');
  EXPECT_EQ(TextPrinter::expressionSuffix(), U'>');
  ASSERT_NE(TextPrinter::FindExpression("cry"), nullptr);
  EXPECT_EQ(TextPrinter::FindExpression("cry")->y, 0.5f);

  auto* label = engine::GameObject::Create("chat")->AddComponent<uikit::UILabel>();
  label->SetFont(Blocks());
  label->SetFontSize(10);
  label->SetOverflowMethod(uikit::UILabel::Overflow::ResizeFreely);
  label->SetText("ab<cry>");
  Frame();
  EXPECT_EQ(label->width(), 12 + 18);
  EXPECT_EQ(label->height(), 18);
}

// The picture in the font texture's own colours, the letters in the label's.
class ExpressionPixels : public ui_test::PixelFixture {};

TEST_P(ExpressionPixels, ThePictureDrawsUntintedBesideTintedText) {
  // The blocks font over a texture white on the left, yellow on the right.
  std::vector<std::uint8_t> rgba(16 * 16 * 4, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 16; ++x) rgba[(y * 16 + x) * 4 + 2] = 0, rgba[(y * 16 + x) * 4 + 1] = 200;
  auto texture = std::make_shared<engine::Texture2D>(16, 16, rgba);
  texture->filterMode = engine::FilterMode::Point;
  std::ifstream in(text_test::kData / "blocks.json");
  std::stringstream table;
  table << in.rdbuf();
  std::string error;
  std::shared_ptr<uikit::BitmapFont> font = uikit::BitmapFont::FromTable(table.str(), texture, error);
  ASSERT_TRUE(font) << error;
  TextPrinter::SetExpressionPrefixAndSuffix("{", "}");  // shared by the process, and other tests change them
  TextPrinter::AddExpressionInfo("yellowsquare", 0.5f, 0, 0.5f);

  auto* label = Child(panel->gameObject(), "label")->AddComponent<uikit::UILabel>();
  label->SetFont(font);
  label->SetFontSize(10);
  label->SetDimensions(40, 20);
  label->SetColor({0, 0.5f, 1, 1});
  label->SetText("a{yellowsquare}");
  auto image = RenderFrame();
  int picture = 0, letter = 0;
  for (int y = 0; y < ui_test::kSize; ++y)
    for (int x = 0; x < ui_test::kSize; ++x) {
      const auto p = ui_test::PixelAt(*image, x, y);
      picture += p == ui_test::Rgba{255, 200, 0, 255};
      letter += p == ui_test::Rgba{0, 128, 255, 255};
    }
  EXPECT_EQ(picture, 18 * 18) << "the square of the font texture, untinted";
  EXPECT_EQ(letter, 5 * 8) << "the letter in the label's colour";
  EXPECT_TRUE(ui_test::LooksLike(*image, text_test::kData, "expression_picture.png"));
}

using testing_support::ApiName;
INSTANTIATE_TEST_SUITE_P(Apis, ExpressionPixels, ::testing::Values(engine::GlApi::Desktop33, engine::GlApi::Es30),
                         ApiName);

}  // namespace
