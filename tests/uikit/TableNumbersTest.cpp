// The numbers of bitmap-font and atlas tables against the types that hold
// them: one beyond its type's range (or a fraction where pixels are whole)
// refuses the table, naming where; a glyph at the edge of the range draws
// without its sums overflowing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "uikit/text/BitmapFont.h"
#include "uikit/UIAtlas.h"

namespace {

// Four bytes a pixel, all 255. The width of 4 matters to the edge test below, which divides by it
// to get the expected texture coordinate.
std::shared_ptr<engine::Texture2D> White() {
  return std::make_shared<engine::Texture2D>(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
}

// A font table of one glyph "a" with `glyph` added to it, and `extra` members.
std::string FontTable(const std::string& glyph, const std::string& extra = "") {
  // Both arguments must open with a comma: `extra` lands after "ascent", `glyph` after "advance"
  // inside the glyph's object. A member given again, such as a second "y", makes a duplicate key,
  // and the tests count on the later value being the one read.
  return R"({"size": 10, "ascent": 8)" + extra + R"(, "glyphs": [{"code": 97, "x": 0, "y": 0, "width": 2, "height": 2,)" +
         R"( "advance": 3)" + glyph + "}]}";
}

struct TableCase {
  const char* name;
  std::string table;
  // The message expected; the font test puts its common prefix in front, the sprite test compares
  // it whole.
  std::string error;
};

TEST(TableNumbersTest, AFontTableWithANumberItsTypeCannotHoldIsRefusedNamingWhere) {
  // The values sit on different sides of the limits: 3000000000 would fit an unsigned 32-bit
  // number but not int32, while -1 fits int32 but not the unsigned code point.
  const TableCase cases[] = {
      {"a float past the int range", FontTable(R"(, "y": 1e92)"), "glyphs[0].y: 1e+92 is out of range for int32"},
      {"an integer past the int range", FontTable(R"(, "offsetX": 10000000000)"),
       "glyphs[0].offsetX: 10000000000 is out of range for int32"},
      {"a fraction of a pixel", FontTable("", R"(, "size": 2.5)"), "size: 2.5 is not a whole number"},
      {"a negative code point", FontTable(R"(, "code": -1)"), "glyphs[0].code: -1 is out of range for uint32"},
      {"a kerning amount", FontTable("", R"(, "kerning": [[97, 97, 3000000000]])"),
       "kerning[0][2]: 3000000000 is out of range for int32"},
      {"the solid texel", FontTable("", R"(, "solid": {"x": 1e300, "y": 0})"),
       "solid.x: 1e+300 is out of range for int32"},
      {"a missing member", R"({"size": 10, "ascent": 8, "glyphs": [{"code": 97, "x": 0, "y": 0, "width": 2}]})",
       "glyphs[0].height: missing"},
      {"a member that is no number", FontTable(R"(, "x": "left")"), "glyphs[0].x: a number expected"},
  };
  for (const TableCase& c : cases) {
    std::string error;
    EXPECT_FALSE(uikit::BitmapFont::FromTable(c.table, White(), error)) << c.name;
    EXPECT_EQ(error, "not a bitmap font table: " + c.error) << c.name;
  }
}

TEST(TableNumbersTest, AGlyphAtTheEdgeOfTheIntRangeDrawsWithoutItsSumsOverflowing) {
  std::string error;
  // As ints, x + width would be 4294967294, past the limit of 2147483647. The expected y1 is the
  // ascent plus the offset's magnitude, 4294967295, which a float rounds to 4294967296.
  auto font = uikit::BitmapFont::FromTable(
      FontTable(R"(, "x": 2147483647, "width": 2147483647, "offsetY": -2147483648)", R"(, "ascent": 2147483647)"),
      White(), error);
  // Stops the test here on a refusal, since the next step dereferences the font.
  ASSERT_TRUE(font) << error;
  uikit::GlyphQuad quad;
  ASSERT_TRUE(font->Glyph('a', 10, false, quad));
  EXPECT_FLOAT_EQ(quad.uv1.x, 2.0f * 2147483647.0f / 4);
  EXPECT_FLOAT_EQ(quad.y1, 2.0f * 2147483648.0f);
}

TEST(TableNumbersTest, ASpriteTableWithANumberPastTheIntRangeIsRefusedNamingWhere) {
  // 4294967296 is 2^32, which cut to 32 bits would pass for a plain 0. In that case a good sprite,
  // "dot", comes before the bad one, so the empty result also shows that nothing read earlier is
  // left behind.
  const TableCase cases[] = {
      {"a rectangle member", R"({"sprites": [{"name": "dot"}, {"name": "icon", "x": 4294967296}]})",
       "sprites[1] (icon): x: 4294967296 is out of range for int32"},
      {"a border side", R"({"sprites": [{"name": "icon", "border": [0, 0, -3000000000, 0]}]})",
       "sprites[0] (icon): border[2]: -3000000000 is out of range for int32"},
      {"a fraction", R"({"sprites": [{"name": "icon", "width": 2.5}]})",
       "sprites[0] (icon): x, y, width and height are whole numbers"},
  };
  for (const TableCase& c : cases) {
    std::vector<uikit::UISpriteData> sprites;
    std::string error;
    EXPECT_FALSE(uikit::UIAtlas::ParseSpriteTable(c.table, sprites, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_TRUE(sprites.empty()) << c.name << ": a refused table is refused whole";
  }
}

}  // namespace
