// A font file (uikit::FontFace::FromBytes over FreeType and HarfBuzz), and a
// short text shaped and printed with it the way a label prints, plain and
// bold: every glyph and baseline is at a finite place, and each quad shows a
// part of the glyph atlas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "uikit/text/FontFace.h"
#include "uikit/text/TextPrinter.h"
#include "uikit/UIGeometry.h"

namespace {

// Latin with a ligature and a kerning pair, combining marks, Arabic, CJK and an emoji.
const std::string kText = "Hi fi AV Wa\n\xC3\x85\xCE\xA9\xD0\xB6 e\xCC\x81 \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 "
                          "\xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x99\x82";

bool Finite(float v) { return std::isfinite(v); }
bool InAtlas(engine::Vector2 uv) { return uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto font = uikit::FontFace::FromBytes({data, size}, error);
  if (!font) {
    fuzz::Check(!error.empty(), "a refused font says why");
    return 0;
  }
  // Plain at a label's usual size, bold and underlined at a title's.
  for (const auto& [fontSize, text] : {std::pair{16, kText}, std::pair{40, "[b]" + kText + "[/b] [u]under[/u]"}}) {
    fuzz::Check(Finite(font->Ascent(fontSize)), "the baseline is a finite distance below a line's top");
    uikit::PrintSettings settings;
    settings.font = font.get();
    settings.fontSize = fontSize;
    settings.regionWidth = 120;
    const uikit::TextLayout layout = uikit::TextPrinter::Layout(text, settings);
    for (const auto& placed : layout.placed)
      fuzz::Check(Finite(placed.x) && Finite(placed.baseline) && Finite(placed.advance),
                  "a shaped glyph has a finite place");
    uikit::UIGeometry geometry;
    uikit::TextPrinter::Print(layout, settings, {0, 0}, geometry);
    for (const auto& v : geometry.verts) fuzz::Check(Finite(v.x) && Finite(v.y), "printed text lies at finite places");
    for (const auto& uv : geometry.uvs) fuzz::Check(InAtlas(uv), "printed text shows parts of the atlas");
  }
  return 0;
}
