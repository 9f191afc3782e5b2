#pragma once
// The toolkit's text layout, used by UILabel for measuring and printing and
// for finding what lies under a point. Text is UTF-8. With symbol encoding
// on, it reads the markup
//   [rrggbb] [rrggbbaa] ... [-]   colour, and back to the one before
//   [b] [/b]  [i] [/i]            bold, italic
//   [u] [/u]  [s] [/s]            underline, strikethrough
//   [url=target] ... [/url]       a link (GetUrlAtCharacterIndex finds it)
// and expressions: a registered key between the expression prefix and
// suffix ("{smile}") laid out as one square picture of the font's texture.
// Lines wrap at spaces and around CJK characters and pictures; a word
// longer than the line breaks between characters.
//
// Coordinates are the region's: x to the right and y up from its top left
// corner, so lines go down into negative y.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/RenderMath.h"
#include "uikit/UIGeometry.h"
#include "uikit/text/Font.h"

namespace uikit {

enum class TextAlignment { Left, Center, Right, Justified };

struct PrintSettings {
  Font* font = nullptr;
  int fontSize = 16;  // the size printed, in pixels; also a line's height
  float spacingX = 0, spacingY = 0;
  // 0: no limit that way.
  float regionWidth = 0, regionHeight = 0;
  int maxLines = 0;  // 0: no limit
  TextAlignment alignment = TextAlignment::Left;
  bool encoding = true;  // markup and expressions
  // Multiplies every colour of the text (the label's colour).
  engine::Color tint = engine::Color::White();
  // Underlines and strikethrough in colours of their own instead of the
  // text's; text both underlined and struck through takes deletelineColor.
  bool lockLineColor = false;
  engine::Color underlineColor = engine::Color::White();
  engine::Color deletelineColor = engine::Color::White();
};

// A square of the font texture shown in place of a key: its lower left
// corner and side, in texture coordinates.
struct ExpressionInfo {
  float x = 0, y = 0, size = 0;
};

// The result of laying a text out.
struct TextLayout {
  struct Style {
    engine::Color color = engine::Color::White();
    bool bold = false, italic = false, underline = false, strike = false;
  };
  // A glyph or a picture at its place: the pen on the baseline.
  struct Placed {
    float x = 0, baseline = 0, advance = 0;
    ShapedGlyph shaped;
    const ExpressionInfo* expression = nullptr;  // a picture, not a glyph
    int first = 0, end = 0;                      // the bytes of the text it shows
    int line = 0;
    Style style;
  };
  struct Line {
    float top = 0, height = 0, width = 0;
    float left = 0;          // where it starts, aligned
    int first = 0, end = 0;  // its range of `placed`
    // Its bytes of the text, its line break left out; an empty line's
    // range is empty, at the place between the breaks around it.
    int textFirst = 0, textEnd = 0;
  };
  std::vector<Placed> placed;
  std::vector<Line> lines;
  float width = 0, height = 0;  // the printed size
  bool fits = true;             // false when lines were left out (height, line count)
};

class TextPrinter {
 public:
  static TextLayout Layout(const std::string& text, const PrintSettings& settings);
  // The printed size: the widest line and the lines' heights with the
  // spacing between them.
  static engine::Vector2 CalculatePrintedSize(const std::string& text, const PrintSettings& settings);
  // Appends the quads of `layout` to `geometry`, moved by `origin` (where
  // the region's top left lies).
  static void Print(const TextLayout& layout, const PrintSettings& settings, engine::Vector2 origin,
                    UIGeometry& geometry);

  // The byte index in the text of the character at `point`, or -1. Precise:
  // only a character whose box holds the point; otherwise the character
  // boundary nearest to it (the text's length after a line's end).
  static int GetCharacterIndex(const TextLayout& layout, engine::Vector2 point, bool precise);
  // Where a caret before byte `index` of the text stands: its x and its
  // line. The text's length is after its last character. For a layout with
  // lines.
  struct Caret {
    float x = 0;
    int line = 0;
  };
  static Caret CaretAt(const TextLayout& layout, int index);
  // The character boundary nearest to `point`, on the line nearest to it
  // (on an empty line, that line's place); 0 for a layout without lines.
  static int CaretIndexAt(const TextLayout& layout, engine::Vector2 point);
  // The target of the link whose text holds the byte `index`; empty for none.
  static std::string GetUrlAtCharacterIndex(const std::string& text, int index);

  // Expressions, for every label of the process.
  static void SetExpressionPrefixAndSuffix(const std::string& prefix, const std::string& suffix);
  // A key registered once keeps its first square.
  static void AddExpressionInfo(const std::string& key, float x, float y, float size);
  static char32_t expressionPrefix() { return prefix_; }
  static char32_t expressionSuffix() { return suffix_; }
  // A picture's side as a multiple of the font size.
  static float expressionRare() { return rare_; }
  static const ExpressionInfo* FindExpression(const std::string& key);
  // The vertex colour of pictures: the label's shader tells them from text by it.
  static engine::Color ExpressionColor() { return {0.2f, 0.4f, 0.6f, 0.8f}; }

 private:
  static char32_t prefix_, suffix_;
  static float rare_;
  static std::map<std::string, ExpressionInfo> expressions_;
};

}  // namespace uikit
