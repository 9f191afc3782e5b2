#pragma once
// The fonts the text tests print with: "blocks", a small bitmap font whose
// glyphs are plain rectangles of round sizes (tests/uikit/data/blocks.json:
// size 10, ascent 8, lower-case letters 6 wide, a space 4, "W" 10, four CJK
// characters 10, a kerning pair "av" of -2), and DejaVu Sans from
// fonts-dejavu-core.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"
#include "uikit/text/BitmapFont.h"
#include "uikit/text/FontFace.h"
#include "uikit/text/TextPrinter.h"

namespace text_test {

inline const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";
inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::shared_ptr<uikit::BitmapFont> Blocks() {
  std::ifstream in(kData / "blocks.json");
  std::stringstream table;
  table << in.rdbuf();
  // 16x16 opaque white: every glyph samples full coverage.
  auto texture = std::make_shared<engine::Texture2D>(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255));
  std::string error;
  auto font = uikit::BitmapFont::FromTable(table.str(), texture, error);
  EXPECT_TRUE(font) << error;
  return font;
}

inline std::shared_ptr<uikit::FontFace> DejaVu() {
  std::string error;
  auto font = uikit::FontFace::FromFile(kDejaVuSans, error);
  EXPECT_TRUE(font) << error << " (scripts/install-deps.sh installs fonts-dejavu-core)";
  return font;
}

// The text each line shows, from its first character's bytes to its last's.
inline std::vector<std::string> LineTexts(const uikit::TextLayout& layout, const std::string& text) {
  std::vector<std::string> lines;
  for (const auto& line : layout.lines) {
    if (line.first == line.end) {
      lines.emplace_back();
      continue;
    }
    const int begin = layout.placed[line.first].first, end = layout.placed[line.end - 1].end;
    lines.push_back(text.substr(begin, end - begin));
  }
  return lines;
}

}  // namespace text_test
