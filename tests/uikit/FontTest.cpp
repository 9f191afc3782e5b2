// Outline fonts through FreeType and HarfBuzz (DejaVu Sans), and the glyph
// atlas they render into: shaping, bold, wrapping of real text, and a
// texture sent to the device again only when new glyphs appeared.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/GraphicsDevice.h"
#include "uikit/TextFixtures.h"
#include "uikit/text/GlyphAtlas.h"
#include "uikit/text/TextPrinter.h"

namespace {

using text_test::DejaVu;
using text_test::LineTexts;
using uikit::PrintSettings;
using uikit::TextPrinter;
using uikit::UIGeometry;

PrintSettings At(uikit::Font* font, int size, float width = 0) {
  PrintSettings s;
  s.font = font;
  s.fontSize = size;
  s.regionWidth = width;
  return s;
}

float Width(uikit::Font* font, const std::string& text, int size = 20) {
  return TextPrinter::CalculatePrintedSize(text, At(font, size)).x;
}

TEST(FontTest, ShapingKernsAndBoldWidens) {
  auto font = DejaVu();
  ASSERT_TRUE(font);
  EXPECT_LT(Width(font.get(), "AV"), Width(font.get(), "A") + Width(font.get(), "V"));
  EXPECT_GT(Width(font.get(), "[b]Hello[/b]"), Width(font.get(), "Hello"));
  EXPECT_NEAR(Width(font.get(), "Hello", 40), 2 * Width(font.get(), "Hello", 20), 0.5);

  // "H" stands on the baseline, as tall as DejaVu's capitals (0.73 em).
  uikit::GlyphQuad regular, bold;
  std::vector<uikit::ShapedGlyph> shaped;
  font->Shape(U"H", 20, false, shaped);
  ASSERT_EQ(shaped.size(), 1u);
  ASSERT_TRUE(font->Glyph(shaped[0].glyph, 20, false, regular));
  ASSERT_TRUE(font->Glyph(shaped[0].glyph, 20, true, bold));
  EXPECT_NEAR(regular.y0, 0, 1);
  EXPECT_NEAR(regular.y1 - regular.y0, 0.73 * 20, 1.5);
  EXPECT_GT(bold.x1 - bold.x0, regular.x1 - regular.x0);
  EXPECT_FALSE(regular.overstrike);
}

TEST(FontTest, RealTextWrapsIntoLinesThatFitAndKeepEveryWord) {
  auto font = DejaVu();
  ASSERT_TRUE(font);
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const auto layout = TextPrinter::Layout(text, At(font.get(), 16, 120));
  ASSERT_GE(layout.lines.size(), 3u);
  std::string joined;
  for (const std::string& line : LineTexts(layout, text)) joined += line;
  EXPECT_EQ(joined, text);
  for (const auto& line : layout.lines) EXPECT_LE(line.width, 120);
  for (const std::string& line : LineTexts(layout, text)) EXPECT_NE(line.front(), ' ') << line;
}

TEST(FontTest, BytesThatAreNoFontAreRefused) {
  std::string error;
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
  EXPECT_FALSE(uikit::FontFace::FromBytes(junk, error));
  EXPECT_NE(error.find("not a font"), std::string::npos) << error;
  EXPECT_FALSE(uikit::FontFace::FromFile("/nonexistent/font.ttf", error));
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

TEST(FontTest, ClientsOnSeveralThreadsMakeAndEndFacesAtOnce) {
  // Load bots' clients share the process's FreeType library.
  std::vector<std::thread> clients;
  std::atomic<int> made{0};
  for (int t = 0; t < 4; ++t)
    clients.emplace_back([&] {
      for (int i = 0; i < 25; ++i) {
        std::string error;
        if (auto font = uikit::FontFace::FromFile(text_test::kDejaVuSans, error); font && font->name == "DejaVu Sans") ++made;
      }
    });
  for (auto& client : clients) client.join();
  EXPECT_EQ(made, 100);
}

TEST(FontTest, TheBaselineStaysWithinTheLineForAFontThatStatesNoHeight) {
  // A damaged font that FreeType still reads: it has no table of its
  // ascender and descender, so both are 0.
  const std::vector<std::uint8_t> bytes = {
      0x74, 0x72, 0x75, 0x65, 0x74, 0x11, 0x01, 0x00, 0x00, 0x04, 0x00, 0x10,
      0x47, 0x44, 0x45, 0x46, 0x00, 0x5c, 0x00, 0x92, 0xdb, 0x00, 0x00, 0x70,
      0x60, 0x00, 0x00, 0x1a, 0x68, 0x65, 0x61, 0x64, 0x26, 0xd5, 0xe2, 0x78,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4c, 0x6c, 0x6f, 0x63, 0x61,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x28,
      0x2b, 0x2b, 0x01, 0x1b, 0xfe, 0x00, 0x00, 0x00, 0x00, 0x28, 0x2b, 0x2b,
      0x01, 0x1b, 0xfe, 0x00,
  };
  std::string error;
  auto font = uikit::FontFace::FromBytes(bytes, error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->Ascent(16), 16) << "at the line's bottom";
  EXPECT_EQ(font->Ascent(40), 40);
}

TEST(FontTest, TheAtlasIsSentAgainOnlyWhenNewGlyphsAppear) {
  auto font = DejaVu();
  ASSERT_TRUE(font);
  auto device = std::make_shared<engine::NullDevice>();
  auto print = [&](const std::string& text) {
    UIGeometry g;
    const PrintSettings s = At(font.get(), 18);
    TextPrinter::Print(TextPrinter::Layout(text, s), s, {0, 0}, g);
    font->texture()->DeviceTexture(*device);
    return g;
  };
  const UIGeometry first = print("Hello");
  EXPECT_EQ(device->textureUploads(), 1);
  const UIGeometry again = print("Hello");
  EXPECT_EQ(device->textureUploads(), 1);
  EXPECT_EQ(again.uvs, first.uvs);  // the same glyphs, from the same places
  print("olleH leH");
  EXPECT_EQ(device->textureUploads(), 1);
  print("World");
  EXPECT_EQ(device->textureUploads(), 2);
  EXPECT_EQ(font->generation(), 0);
}

// Coverage of a `side` square whose every pixel is `value`.
std::vector<std::uint8_t> Square(int side, std::uint8_t value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, value);
}

// The coverage at pixel (x, y), y from the bottom.
int AlphaAt(const uikit::GlyphAtlas& atlas, int x, int y) {
  return atlas.pixels()[(static_cast<std::size_t>(y) * atlas.width() + x) * 4 + 3];
}

TEST(FontTest, AFullAtlasGrowsAndKeepsItsGlyphsInPlace) {
  uikit::GlyphAtlas atlas(32, 64);
  uikit::GlyphAtlas::Rect first, placed;
  ASSERT_TRUE(atlas.Add(10, 10, Square(10, 200).data(), 10, first));
  const engine::Vector2 before = atlas.UV(static_cast<float>(first.x + 10), static_cast<float>(first.y + 10));
  int added = 1;
  while (atlas.generation() == 0) {
    ASSERT_TRUE(atlas.Add(10, 10, Square(10, 100).data(), 10, placed));
    ++added;
  }
  EXPECT_EQ(atlas.width() * atlas.height(), 2 * 32 * 32);
  // The same pixel place; its texture coordinate follows the new size.
  const engine::Vector2 after = atlas.UV(static_cast<float>(first.x + 10), static_cast<float>(first.y + 10));
  EXPECT_TRUE(after.x != before.x || after.y != before.y);
  EXPECT_EQ(AlphaAt(atlas, first.x, first.y), 200);
  EXPECT_EQ(AlphaAt(atlas, first.x + 9, first.y + 9), 200);
  EXPECT_EQ(AlphaAt(atlas, first.x + 10, first.y), 0);  // the padding

  // Fill it up to the largest size: then it refuses, and nothing breaks.
  while (atlas.Add(10, 10, Square(10, 100).data(), 10, placed)) ++added;
  EXPECT_EQ(atlas.width(), 64);
  EXPECT_EQ(atlas.height(), 64);
  EXPECT_GE(added, 16);
}

}  // namespace
