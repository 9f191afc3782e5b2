// The text printer on the "blocks" bitmap font, whose round sizes make
// every position a known number: wrapping, measuring, alignment, markup,
// line colours, and what lies under a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/text/TextPrinter.h"
#include "uikit/TextFixtures.h"

namespace {

using engine::Color32;
using text_test::Blocks;
using text_test::LineTexts;
using uikit::PrintSettings;
using uikit::TextAlignment;
using uikit::TextLayout;
using uikit::TextPrinter;
using uikit::UIGeometry;

class TextPrinterTest : public ::testing::Test {
 protected:
  std::shared_ptr<uikit::BitmapFont> font = Blocks();

  PrintSettings Settings(float width = 0) const {
    PrintSettings s;
    s.font = font.get();
    s.fontSize = 10;
    s.regionWidth = width;
    return s;
  }
  UIGeometry Printed(const std::string& text, const PrintSettings& s) const {
    UIGeometry g;
    TextPrinter::Print(TextPrinter::Layout(text, s), s, {0, 0}, g);
    return g;
  }
  // Quad i of a geometry: its bottom left and top right corners.
  static engine::Vector3 BottomLeft(const UIGeometry& g, int quad) { return g.verts[quad * 4]; }
  static engine::Vector3 TopRight(const UIGeometry& g, int quad) { return g.verts[quad * 4 + 2]; }
};

TEST_F(TextPrinterTest, LinesWrapAtSpacesAroundCjkAndInsideLongWords) {
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"abc def ghi", 45, {"abc def ", "ghi"}},   // the space before the break stays, unmeasured
      {"abc de", 34, {"abc de"}},                 // "e" ends exactly at the edge
      {"abc def ghi", 50, {"abc def ", "ghi"}},   // whole words move
      {"abcdefghij", 30, {"abcde", "fghij"}},     // no space: between characters
      {"ab\ncd", 0, {"ab", "cd"}},
      {"ab\n\ncd", 0, {"ab", "", "cd"}},
      {"中文字体", 25, {"中文", "字体"}},
      {"ab中文", 25, {"ab中", "文"}},
      {"W W W", 22, {"W ", "W ", "W"}},
      {"abc   def", 20, {"abc   ", "def"}},      // spaces hang past the edge
  };
  for (const Case& c : cases) {
    const TextLayout layout = TextPrinter::Layout(c.text, Settings(c.width));
    EXPECT_EQ(LineTexts(layout, c.text), c.lines) << c.text << " in " << c.width;
    for (const auto& line : layout.lines) EXPECT_LE(line.width, c.width > 0 ? c.width : 1e9f) << c.text;
  }
}

TEST_F(TextPrinterTest, PrintedSizeCountsAdvancesKerningAndSpacing) {
  struct Case {
    std::string text;
    float spacingX, spacingY;
    float width, height;
  };
  const std::vector<Case> cases = {
      {"ab", 0, 0, 12, 10},
      {"av", 0, 0, 10, 10},      // the kerning pair
      {"ab", 2, 0, 14, 10},      // spacing between characters, none after the last
      {"ab\nc", 0, 3, 12, 23},   // spacing between lines, none after the last
      {"ab  ", 0, 0, 12, 10},    // trailing spaces do not widen a line
      {"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PrintSettings s = Settings();
    s.spacingX = c.spacingX;
    s.spacingY = c.spacingY;
    const engine::Vector2 size = TextPrinter::CalculatePrintedSize(c.text, s);
    EXPECT_EQ(size.x, c.width) << c.text;
    EXPECT_EQ(size.y, c.height) << c.text;
  }
}

TEST_F(TextPrinterTest, LinesAlignWithinTheRegion) {
  struct Case {
    TextAlignment alignment;
    float firstX;
  };
  for (const Case& c : std::vector<Case>{{TextAlignment::Left, 0}, {TextAlignment::Center, 16}, {TextAlignment::Right, 32}}) {
    PrintSettings s = Settings(50);
    s.alignment = c.alignment;
    EXPECT_EQ(TextPrinter::Layout("abc", s).placed[0].x, c.firstX) << static_cast<int>(c.alignment);
  }
  // Justified: a wrapped line spreads the 2 pixels left over on its space;
  // the paragraph's last line stays left.
  PrintSettings s = Settings(30);
  s.alignment = TextAlignment::Justified;
  const TextLayout layout = TextPrinter::Layout("ab cd ef gh", s);
  ASSERT_EQ(LineTexts(layout, "ab cd ef gh"), (std::vector<std::string>{"ab cd ", "ef gh"}));
  EXPECT_EQ(layout.placed[3].x, 18);  // "c"
  EXPECT_EQ(layout.placed[4].x, 24);
  EXPECT_EQ(layout.lines[0].width, 30);
  EXPECT_EQ(layout.placed[7].x, 6);   // "f"
}

TEST_F(TextPrinterTest, ColourMarkupNestsAndTheTintMultiplies) {
  struct Case {
    std::string text;
    engine::Color tint;
    std::vector<Color32> colours;  // one per glyph quad
  };
  const engine::Color white = engine::Color::White();
  const std::vector<Case> cases = {
      {"[ff0000]a[-]b", white, {{255, 0, 0, 255}, {255, 255, 255, 255}}},
      {"[00FF0080]a", white, {{0, 255, 0, 128}}},
      {"[ff0000]a[00ff00]b[-]c[-]d", white, {{255, 0, 0, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}}},
      {"[-]a", white, {{255, 255, 255, 255}}},  // nothing to go back to
      {"[ff0000]a", {0.5f, 0.5f, 0.5f, 0.5f}, {{128, 0, 0, 128}}},
  };
  for (const Case& c : cases) {
    PrintSettings s = Settings();
    s.tint = c.tint;
    const UIGeometry g = Printed(c.text, s);
    ASSERT_EQ(g.cols.size(), c.colours.size() * 4) << c.text;
    for (std::size_t q = 0; q < c.colours.size(); ++q)
      for (int v = 0; v < 4; ++v) EXPECT_EQ(g.cols[q * 4 + v], c.colours[q]) << c.text << " quad " << q;
  }
}

TEST_F(TextPrinterTest, MarkupIsReadOnlyWithEncodingAndOnlyWhenItIsMarkup) {
  struct Case {
    std::string text;
    bool encoding;
    std::size_t placed;
  };
  const std::vector<Case> cases = {
      {"[b]a[/b]", true, 1},
      {"[b]a[/b]", false, 8},
      {"[u][s][i]a[/i][/s][/u]", true, 1},
      {"[url=x]a[/url]", true, 1},
      {"[x]a", true, 4},         // no such markup: printed as it is
      {"[ff00]a", true, 7},      // not a colour
      {"[ab", true, 3},          // never closed
  };
  for (const Case& c : cases) {
    PrintSettings s = Settings();
    s.encoding = c.encoding;
    EXPECT_EQ(TextPrinter::Layout(c.text, s).placed.size(), c.placed) << c.text << (c.encoding ? " on" : " off");
  }
}

TEST_F(TextPrinterTest, BoldItalicUnderlineAndStrikethroughChangeTheQuads) {
  // The bitmap font cannot embolden: bold draws the glyph again a pixel on.
  UIGeometry bold = Printed("[b]a[/b]b", Settings());
  ASSERT_EQ(bold.verts.size(), 3u * 4);
  EXPECT_EQ(BottomLeft(bold, 1).x, BottomLeft(bold, 0).x + 1);
  EXPECT_EQ(BottomLeft(bold, 2).x, 6);

  // Italic leans the top of the glyph right, a fifth of its height.
  UIGeometry italic = Printed("[i]a", Settings());
  EXPECT_FLOAT_EQ(italic.verts[1].x - italic.verts[0].x, 0.2f * 8);

  // One underline under "ab", none under "c"; below the baseline (y -8).
  UIGeometry underline = Printed("[u]ab[/u]c", Settings());
  ASSERT_EQ(underline.verts.size(), 4u * 4);
  EXPECT_EQ(BottomLeft(underline, 3).x, 0);
  EXPECT_EQ(TopRight(underline, 3).x, 12);
  EXPECT_LT(TopRight(underline, 3).y, -8);

  UIGeometry strike = Printed("[s]ab[/s]", Settings());
  ASSERT_EQ(strike.verts.size(), 3u * 4);
  EXPECT_GT(BottomLeft(strike, 2).y, -8);  // through the letters, above the baseline
  EXPECT_LT(TopRight(strike, 2).y, 0);
}

TEST_F(TextPrinterTest, LockedLineColoursReplaceTheTextColourOnLinesOnly) {
  PrintSettings s = Settings();
  const Color32 green{0, 255, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  UIGeometry free = Printed("[00ff00][u]a", s);
  EXPECT_EQ(free.cols[4], green);  // the underline takes the text's colour

  s.lockLineColor = true;
  s.underlineColor = {1, 0, 0, 1};
  s.deletelineColor = {0, 0, 1, 1};
  UIGeometry locked = Printed("[00ff00][u]a", s);
  EXPECT_EQ(locked.cols[0], green);
  EXPECT_EQ(locked.cols[4], red);
  // Both lines of text underlined and struck through take the strikethrough's colour.
  UIGeometry both = Printed("[u][s]a", s);
  ASSERT_EQ(both.cols.size(), 3u * 4);
  EXPECT_EQ(both.cols[4], blue);
  EXPECT_EQ(both.cols[8], blue);
}

TEST_F(TextPrinterTest, CharacterIndexAtAPointIsABytePosition) {
  struct Case {
    std::string text;
    engine::Vector2 point;
    bool precise;
    int index;
  };
  const std::vector<Case> cases = {
      {"ab cd", {7, -5}, true, 1},
      {"ab cd", {13, -5}, true, 2},     // the space
      {"ab cd", {100, -5}, true, -1},
      {"ab cd", {100, -5}, false, 5},   // after the line's end
      {"ab cd", {8, -5}, false, 1},     // nearer the boundary before "b"
      {"ab cd", {10, -5}, false, 2},
      {"ab cd", {3, -15}, true, -1},    // below the only line
      {"ab\ncd", {3, -15}, true, 3},
      {"ab\ncd", {2, -40}, false, 3},   // the nearest line
      {"中文", {12, -5}, true, 3},
      {"[ff0000]ab", {7, -5}, true, 9}, // in the text with its markup
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextPrinter::GetCharacterIndex(TextPrinter::Layout(c.text, Settings()), c.point, c.precise), c.index)
        << c.text << " at " << c.point.x << ", " << c.point.y;
}

TEST_F(TextPrinterTest, ACaretStandsBetweenCharactersOnItsLine) {
  // "ab" and "cd" 6 wide each, the space 4; wrapped at 20, then a break, an empty line, "x" centred.
  PrintSettings s = Settings(20);
  s.alignment = TextAlignment::Center;
  const std::string text = "ab cd\n\nx";
  const TextLayout layout = TextPrinter::Layout(text, s);
  ASSERT_EQ(layout.lines.size(), 4u);
  struct Case {
    int index;
    float x;
    int line;
  };
  const std::vector<Case> cases = {
      {0, 4, 0},  {1, 10, 0},  // "ab " is 12 wide (its space hangs): it starts at 4
      {3, 4, 1},  {5, 16, 1},  // at the wrap: the next line's start; before the break: after "cd"
      {6, 10, 2},              // the empty line, in the middle
      {7, 7, 3},  {8, 13, 3},  // "x" and after it: the text's end
  };
  for (const Case& c : cases) {
    const TextPrinter::Caret caret = TextPrinter::CaretAt(layout, c.index);
    EXPECT_EQ(caret.x, c.x) << c.index;
    EXPECT_EQ(caret.line, c.line) << c.index;
  }
  EXPECT_EQ(layout.lines[2].textFirst, 6);
  EXPECT_EQ(layout.lines[2].textEnd, 6);
  // From a point back to the boundary nearest to it.
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {0, -5}), 0);
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {9, -5}), 1);
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {15, -5}), 2);
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {30, -15}), 5) << "right of a line: its end";
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {3, -25}), 6) << "the empty line's place";
  EXPECT_EQ(TextPrinter::CaretIndexAt(layout, {12, -100}), 8) << "below everything: the last line";
  EXPECT_EQ(TextPrinter::CaretIndexAt(TextPrinter::Layout("", s), {5, 5}), 0);
}

// Labels read text as message strings do: overlongs, surrogates and values
// above U+10FFFF are malformed, and each malformed part is one U+FFFD. The
// printer used to take overlongs and surrogates as characters and to give
// every byte of a cut sequence its own U+FFFD.
TEST_F(TextPrinterTest, MalformedTextIsOneReplacementCharacterPerPart) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<int, int>> characters;  // the bytes each shows
  } cases[] = {
      {"well-formed", "a\xC3\xA9\xE4\xB8\xAD" "b", {{0, 1}, {1, 3}, {3, 6}, {6, 7}}},
      {"a cut sequence", "a\xE4\xB8" "b", {{0, 1}, {1, 3}, {3, 4}}},
      {"an overlong NUL", "a\xC0\x80" "b", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"a surrogate", "\xED\xA0\x80", {{0, 1}, {1, 2}, {2, 3}}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {"a lead byte at the end", "ab\xF0", {{0, 1}, {1, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLayout layout = TextPrinter::Layout(c.text, Settings());
    std::vector<std::pair<int, int>> characters;
    for (const auto& p : layout.placed) characters.emplace_back(p.first, p.end);
    EXPECT_EQ(characters, c.characters);
  }
}

TEST_F(TextPrinterTest, TheLinkOfACharacterIsTheTargetOfTheUrlAroundIt) {
  const std::string text = "see [url=shop]the shop[/url] now";
  struct Case {
    std::string at;  // the character, found in `text`
    std::string link;
  };
  for (const Case& c : std::vector<Case>{{"the", "shop"}, {"see", ""}, {"now", ""}, {"=shop", ""}, {"[/url]", ""}})
    EXPECT_EQ(TextPrinter::GetUrlAtCharacterIndex(text, static_cast<int>(text.find(c.at))), c.link) << c.at;
  EXPECT_EQ(TextPrinter::GetUrlAtCharacterIndex("[url=a]x[/url][url=b]y[/url]", 21), "b");
  EXPECT_EQ(TextPrinter::GetUrlAtCharacterIndex("[url=a]xy", 8), "a");  // never closed: to the end
  EXPECT_EQ(TextPrinter::GetUrlAtCharacterIndex(text, -1), "");

  // From a point: the character under it, then its link.
  const TextLayout layout = TextPrinter::Layout(text, Settings());
  const int index = TextPrinter::GetCharacterIndex(layout, {30, -5}, true);  // "t" of "the"
  EXPECT_EQ(TextPrinter::GetUrlAtCharacterIndex(text, index), "shop");
}

TEST_F(TextPrinterTest, LineCountAndRegionHeightLeaveLinesOut) {
  PrintSettings s = Settings(20);
  s.maxLines = 2;
  TextLayout layout = TextPrinter::Layout("ab cd ef", s);
  EXPECT_EQ(LineTexts(layout, "ab cd ef"), (std::vector<std::string>{"ab ", "cd "}));
  EXPECT_FALSE(layout.fits);

  s.maxLines = 0;
  s.regionHeight = 25;
  layout = TextPrinter::Layout("ab cd ef", s);
  EXPECT_EQ(layout.lines.size(), 2u);
  EXPECT_FALSE(layout.fits);
  s.regionHeight = 30;
  EXPECT_TRUE(TextPrinter::Layout("ab cd ef", s).fits);
}

}  // namespace
