/*
 * Turns marked-up text into positioned glyphs and pictures, and those into quads. Layout decodes
 * the text, strips its markup into styled items, shapes runs of them, breaks the result into lines
 * and aligns these; Print then adds the quads, and the caret and hit-test functions read the same
 * finished layout. Positions have y up, with the first line's top at 0 and later lines below it.
 * Indices handed in and out are byte offsets into the source text, markup included, so each stage
 * carries them along. The picture table and its markers are static, shared by all printing.
 */
#include "uikit/text/TextPrinter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Utf8.h"

namespace uikit {

char32_t TextPrinter::prefix_ = U'{';
char32_t TextPrinter::suffix_ = U'}';
// Side of a picture as a multiple of the font size: at size 20 a picture is 36 pixels square.
float TextPrinter::rare_ = 1.8f;
std::map<std::string, ExpressionInfo> TextPrinter::expressions_;

namespace {

// Code points with the byte offset each starts at; offsets has one more
// entry, the text's length. A malformed part reads as one U+FFFD.
struct Decoded {
  std::u32string chars;
  std::vector<int> offsets;
};

Decoded Decode(std::string_view text) {
  Decoded d;
  for (std::size_t i = 0; i < text.size();) {
    const engine::utf8::Char c = engine::utf8::Next(text, i);
    d.offsets.push_back(static_cast<int>(i));
    d.chars.push_back(c.code);
    i += c.length;
  }
  // The closing entry lets offsets[i + 1] serve as the end of character i even for the last one.
  d.offsets.push_back(static_cast<int>(text.size()));
  return d;
}

// Returns -1 for anything but a hex digit, which ParseColor takes as a refusal.
int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

// "rrggbb" or "rrggbbaa".
bool ParseColor(std::u32string_view s, engine::Color& out) {
  if (s.size() != 6 && s.size() != 8) return false;
  float parts[4] = {1, 1, 1, 1};
  for (std::size_t k = 0; k < s.size(); k += 2) {
    int hi = HexDigit(s[k]), lo = HexDigit(s[k + 1]);
    if (hi < 0 || lo < 0) return false;
    parts[k / 2] = (hi * 16 + lo) / 255.0f;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

// Scripts whose lines may break between any two characters.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// A no-break space is not among these, so it gives no place to wrap and does not hang past the
// edge.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// A character of the text after markup: what it shows and the bytes it
// comes from.
struct Item {
  char32_t ch = 0;
  const ExpressionInfo* expression = nullptr;
  int first = 0, end = 0;
  TextLayout::Style style;
};

// Strips markup while carrying the current style from tag to tag, so a reader serves one text:
// style and colour stack are not reset between calls to Read. With encoding off, brackets and
// picture markers come through as ordinary characters.
class MarkupReader {
 public:
  explicit MarkupReader(bool encoding) : encoding_(encoding) {}

  std::vector<Item> Read(const Decoded& d) {
    std::vector<Item> items;
    const std::size_t n = d.chars.size();
    for (std::size_t i = 0; i < n;) {
      if (encoding_ && d.chars[i] == U'[')
        if (std::size_t next = Markup(d.chars, i); next != i) {
          i = next;
          continue;
        }
      if (encoding_ && d.chars[i] == TextPrinter::expressionPrefix() && i + 2 <= n) {
        // A picture needs both its closing marker and a known key. Otherwise the marker falls
        // through as a plain character and reading goes on just after it, so "{abc}" with an
        // unknown key is printed as written.
        const std::size_t close = d.chars.find(TextPrinter::expressionSuffix(), i + 1);
        if (close != std::u32string::npos)
          if (const ExpressionInfo* e = TextPrinter::FindExpression(engine::utf8::Encode(d.chars.substr(i + 1, close - i - 1)))) {
            // One item stands for the whole "{key}", its bytes running from the opening marker to
            // just past the closing one, so a caret cannot land inside.
            items.push_back({0, e, d.offsets[i], d.offsets[close + 1], style_});
            i = close + 1;
            continue;
          }
      }
      // Carriage returns are dropped, so "\r\n" makes a single line break.
      if (d.chars[i] != U'\r') items.push_back({d.chars[i], nullptr, d.offsets[i], d.offsets[i + 1], style_});
      ++i;
    }
    return items;
  }

 private:
  // The position after the markup at `i`, or `i` when there is none.
  std::size_t Markup(const std::u32string& s, std::size_t i) {
    const std::size_t close = s.find(U']', i + 1);
    if (close == std::u32string::npos) return i;
    const std::u32string_view tag = std::u32string_view(s).substr(i + 1, close - i - 1);
    // Sets the field for "[b]" and clears it for "[/b]". Flags do not nest: one closing tag ends
    // the style however often it was opened, unlike colours, which are stacked.
    auto flag = [&](std::u32string_view name, bool& field) {
      if (tag == name) field = true;
      else if (tag.size() == name.size() + 1 && tag[0] == U'/' && tag.substr(1) == name) field = false;
      else return false;
      return true;
    };
    engine::Color color;
    // A "[-]" without an open colour is still consumed, with no effect.
    if (tag == U"-") {
      if (!colors_.empty()) {
        style_.color = colors_.back();
        colors_.pop_back();
      }
    } else if (ParseColor(tag, color)) {
      // The colour being replaced is saved, not the new one, so "[-]" returns to what was in force
      // before the tag.
      colors_.push_back(style_.color);
      style_.color = color;
    } else if (flag(U"b", style_.bold) || flag(U"i", style_.italic) || flag(U"u", style_.underline) ||
               flag(U"s", style_.strike)) {
    } else if (!(tag.starts_with(U"url=") || tag == U"/url")) {
      return i;
    }
    return close + 1;
  }

  bool encoding_;
  TextLayout::Style style_;
  std::vector<engine::Color> colors_;
};

// One shaped glyph (or picture, or line break) with the characters it covers.
struct Piece {
  ShapedGlyph shaped;
  int item = 0, itemEnd = 0;  // range of items
  float advance = 0;
  bool newline = false, space = false, breakBefore = false;
};

// Pictures and line breaks become pieces of their own, never seen by the font; the rest goes to
// the font in runs. Clusters count from the start of a run, so `i` is added to turn them into item
// indices.
std::vector<Piece> ShapeItems(const std::vector<Item>& items, const PrintSettings& settings) {
  std::vector<Piece> pieces;
  std::vector<ShapedGlyph> shaped;
  std::u32string run;
  const float pictureSide = TextPrinter::expressionRare() * settings.fontSize;
  for (std::size_t i = 0; i < items.size();) {
    const Item& item = items[i];
    if (item.expression || item.ch == U'\n') {
      Piece p;
      p.item = static_cast<int>(i);
      p.itemEnd = p.item + 1;
      p.newline = !item.expression;
      p.advance = item.expression ? pictureSide : 0;
      pieces.push_back(p);
      ++i;
      continue;
    }
    // A run: characters of one weight up to the next break or picture.
    std::size_t end = i;
    run.clear();
    // Only weight splits a run, because the font is asked for one weight at a time. Colour, slant
    // and lines may change inside it without disturbing kerning or ligatures; a ligature across
    // such a change takes the style of its first character.
    while (end < items.size() && !items[end].expression && items[end].ch != U'\n' &&
           items[end].style.bold == item.style.bold)
      run.push_back(items[end++].ch);
    shaped.clear();
    settings.font->Shape(run, settings.fontSize, item.style.bold, shaped);
    // For clusters 0 and 2 in a run of three, the first glyph is a ligature over items 0 and 1 and
    // the second covers item 2. Glyphs that share a cluster, such as a letter and its mark, cover
    // the same items.
    for (std::size_t g = 0; g < shaped.size(); ++g) {
      // The glyph covers its cluster's characters, up to the next cluster.
      std::uint32_t next = static_cast<std::uint32_t>(run.size());
      for (std::size_t k = g + 1; k < shaped.size(); ++k)
        if (shaped[k].cluster > shaped[g].cluster) {
          next = shaped[k].cluster;
          break;
        }
      Piece p;
      p.shaped = shaped[g];
      p.item = static_cast<int>(i + shaped[g].cluster);
      p.itemEnd = static_cast<int>(i + std::max(next, shaped[g].cluster + 1));
      p.advance = shaped[g].advance;
      p.space = IsSpace(run[shaped[g].cluster]);
      pieces.push_back(p);
    }
    i = end;
  }
  // Where a new line may start: after a space, and around CJK characters and pictures.
  auto anywhere = [&](const Piece& p) {
    return items[p.item].expression || BreaksAnywhere(items[p.item].ch);
  };
  // No break is offered before a space, so spaces stay at the end of the line they follow and the
  // next line starts with what comes after them.
  for (std::size_t k = 1; k < pieces.size(); ++k)
    pieces[k].breakBefore = !pieces[k].space && (pieces[k - 1].space || anywhere(pieces[k]) || anywhere(pieces[k - 1]));
  return pieces;
}

struct LineRange {
  int first, end;
  bool wrapped;  // ended by wrapping, not by a line break or the text's end
};

// Greedy filling: each line takes pieces until one crosses the region's edge, then goes back to
// the last place a break was allowed, or cuts at the crossing piece if there was none. With a
// region of 45, pieces 10 wide and no spacing, "ab cde" crosses at "d" (40 + 10) and goes back to
// "c", giving "ab " and "cde". A region width of 0 or less turns wrapping off.
std::vector<LineRange> BreakLines(const std::vector<Piece>& pieces, const PrintSettings& settings) {
  std::vector<LineRange> lines;
  const int n = static_cast<int>(pieces.size());
  int start = 0;
  // `start` may equal `n`, so text that ends in a line break gets an empty last line for the caret
  // to stand on. Every path moves `next` past that point in the end.
  while (start <= n) {
    float x = 0;
    int lastBreak = -1, p = start, end = n, next = n + 1;
    bool wrapped = false;
    for (; p < n; ++p) {
      const Piece& piece = pieces[p];
      if (piece.newline) {
        end = p;
        next = p + 1;
        break;
      }
      if (piece.breakBefore && p > start) lastBreak = p;
      // Spaces hang past the edge; anything else that crosses it wraps.
      if (settings.regionWidth > 0 && !piece.space && p > start && x + piece.advance > settings.regionWidth + 0.01f) {
        end = next = lastBreak > start ? lastBreak : p;
        wrapped = true;
        break;
      }
      x += piece.advance + settings.spacingX;
    }
    if (p == n) end = n, next = n + 1;
    lines.push_back({start, end, wrapped});
    start = next;
  }
  return lines;
}

}  // namespace

// Only the first character of each string counts. If either is empty, both markers stay as they
// were.
void TextPrinter::SetExpressionPrefixAndSuffix(const std::string& prefix, const std::string& suffix) {
  if (prefix.empty() || suffix.empty()) return;
  prefix_ = engine::utf8::Next(prefix, 0).code;
  suffix_ = engine::utf8::Next(suffix, 0).code;
}

// The first entry for a key stays; adding the key again changes nothing. Layouts hold pointers to
// these entries, which a std::map keeps in place as others are added.
void TextPrinter::AddExpressionInfo(const std::string& key, float x, float y, float size) {
  if (key.empty()) return;
  expressions_.try_emplace(key, ExpressionInfo{x, y, size});
}

const ExpressionInfo* TextPrinter::FindExpression(const std::string& key) {
  auto it = expressions_.find(key);
  return it == expressions_.end() ? nullptr : &it->second;
}

// Without a font, a positive size or anything to show, the layout has no lines, a case the
// functions that read layouts handle first. `fits` turns false when lines had to be left out, and
// those lines are in neither the layout nor its measures.
TextLayout TextPrinter::Layout(const std::string& text, const PrintSettings& settings) {
  TextLayout layout;
  if (!settings.font || settings.fontSize <= 0) return layout;
  const std::vector<Item> items = MarkupReader(settings.encoding).Read(Decode(text));
  if (items.empty()) return layout;
  const std::vector<Piece> pieces = ShapeItems(items, settings);
  const std::vector<LineRange> ranges = BreakLines(pieces, settings);

  const float size = static_cast<float>(settings.fontSize);
  const float pictureSide = rare_ * size;
  const float ascent = settings.font->Ascent(settings.fontSize);
  float top = 0;
  for (const LineRange& range : ranges) {
    if (settings.maxLines > 0 && static_cast<int>(layout.lines.size()) == settings.maxLines) {
      layout.fits = false;
      break;
    }
    // A picture makes its line taller; the line's text sits at its foot.
    bool picture = false;
    for (int p = range.first; p < range.end; ++p) picture = picture || items[pieces[p].item].expression;
    const float height = picture ? pictureSide : size;
    // The first line is kept even if it is too tall for the region, so text is not lost
    // altogether.
    if (settings.regionHeight > 0 && !layout.lines.empty() && -top + height > settings.regionHeight + 0.01f) {
      layout.fits = false;
      break;
    }
    TextLayout::Line line;
    line.top = top;
    line.height = height;
    line.first = static_cast<int>(layout.placed.size());
    if (range.first < range.end) {
      line.textFirst = items[pieces[range.first].item].first;
      line.textEnd = items[pieces[range.end - 1].itemEnd - 1].end;
    } else {
      // An empty line stands where its break is, or at the text's end.
      line.textFirst = line.textEnd =
          range.first < static_cast<int>(pieces.size()) ? items[pieces[range.first].item].first : items.back().end;
    }
    // With size 20, a picture side of 36 and an ascent of 16, the baseline lies 16 + 16 = 32 below
    // the line's top, while the picture's foot lies 36 below it.
    const float baseline = top - (height - size) - ascent;
    float x = 0, width = 0;
    for (int p = range.first; p < range.end; ++p) {
      const Piece& piece = pieces[p];
      const Item& first = items[piece.item];
      TextLayout::Placed placed;
      placed.x = x;
      placed.baseline = first.expression ? top - pictureSide : baseline;
      placed.advance = piece.advance;
      placed.shaped = piece.shaped;
      placed.expression = first.expression;
      placed.first = first.first;
      placed.end = items[piece.itemEnd - 1].end;
      placed.line = static_cast<int>(layout.lines.size());
      placed.style = first.style;
      layout.placed.push_back(placed);
      x += piece.advance + settings.spacingX;
      // Width grows only at pieces that are not spaces, so trailing spaces do not count and cannot
      // push centred or right-aligned text off its place.
      if (!piece.space) width = x - settings.spacingX;
    }
    line.end = static_cast<int>(layout.placed.size());
    line.width = width;
    layout.lines.push_back(line);
    layout.width = std::max(layout.width, width);
    top -= height + settings.spacingY;

    // Justified lines spread what is left over their spaces (between their
    // characters when they have none); a paragraph's last line stays left.
    if (settings.alignment == TextAlignment::Justified && range.wrapped && settings.regionWidth > width) {
      // Trailing spaces are skipped, as they would take a share of the room without being seen.
      // Placed glyphs and pieces of the range run in step, so `k - line.first` indexes both.
      int last = line.end - 1;
      while (last > line.first && pieces[range.first + (last - line.first)].space) --last;
      int gaps = 0;
      for (int k = line.first; k < last; ++k) gaps += pieces[range.first + (k - line.first)].space;
      const bool bySpaces = gaps > 0;
      if (!bySpaces) gaps = last - line.first;
      if (gaps > 0) {
        // With 30 pixels left over and three spaces, each widens by 10: `shift` grows after each
        // space, so the last word moves by the full 30 and ends at the region's edge.
        const float extra = (settings.regionWidth - width) / gaps;
        float shift = 0;
        for (int k = line.first; k <= last; ++k) {
          layout.placed[k].x += shift;
          if (!bySpaces || pieces[range.first + (k - line.first)].space) shift += extra;
        }
        layout.lines.back().width = settings.regionWidth;
      }
    }
  }
  // Each line took its spacing with it, so the last one's is given back: two lines of 20 with
  // spacing 4 leave `top` at -48 and a height of 44.
  if (!layout.lines.empty()) layout.height = -top - settings.spacingY;

  // Without a region, lines align against the widest of them.
  const float region = settings.regionWidth > 0 ? settings.regionWidth : layout.width;
  const float share = settings.alignment == TextAlignment::Center  ? 0.5f
                      : settings.alignment == TextAlignment::Right ? 1.0f
                                                                   : 0.0f;
  if (share > 0)
    for (TextLayout::Line& line : layout.lines) {
      // Rounding down starts the line on a whole pixel. A line wider than the region gets a
      // negative `left`: 130 in 100, centred, starts at -15.
      line.left = std::floor((region - line.width) * share);
      for (int k = line.first; k < line.end; ++k) layout.placed[k].x += line.left;
    }
  return layout;
}

// Runs the whole layout, so wrapping and the line limits count in the size; lines left out do not.
engine::Vector2 TextPrinter::CalculatePrintedSize(const std::string& text, const PrintSettings& settings) {
  const TextLayout layout = Layout(text, settings);
  return {layout.width, layout.height};
}

namespace {

engine::Color Multiply(engine::Color a, engine::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

constexpr float kItalicSlant = 0.2f;

// Underlines and strikethrough of one line: one quad for each stretch of
// characters that shares the line kind and its colour.
void PrintLines(const TextLayout& layout, const TextLayout::Line& line, const PrintSettings& settings,
                engine::Vector2 origin, engine::Vector2 solid, UIGeometry& geometry) {
  const float size = static_cast<float>(settings.fontSize);
  // Lines get thicker with the text but never vanish: 1 pixel at size 20, 2 at size 28.
  const float thickness = std::max(1.0f, std::round(size / 14));
  for (bool strike : {false, true}) {
    // Unless the settings lock them, lines take the colour of their text. When locked, text that
    // has both lines shows both in the strikethrough colour.
    auto colorOf = [&](const TextLayout::Placed& p) {
      if (!settings.lockLineColor) return Multiply(p.style.color, settings.tint);
      const bool both = p.style.underline && p.style.strike;
      return Multiply(strike || both ? settings.deletelineColor : settings.underlineColor, settings.tint);
    };
    auto marked = [&](const TextLayout::Placed& p) { return strike ? p.style.strike : p.style.underline; };
    for (int k = line.first; k < line.end;) {
      const TextLayout::Placed& start = layout.placed[k];
      if (!marked(start)) {
        ++k;
        continue;
      }
      const engine::Color color = colorOf(start);
      int last = k;
      while (last + 1 < line.end && marked(layout.placed[last + 1]) && colorOf(layout.placed[last + 1]) == color)
        ++last;
      // The same baseline Layout computed, derived again from the line because an individual piece
      // may be a picture, whose `baseline` is its foot.
      const float baseline = line.top - (line.height - size) - settings.font->Ascent(settings.fontSize);
      const float centre = strike ? baseline + std::round(size * 0.3f) : baseline - std::round(size * 0.1f);
      // The quad runs from the first piece to the end of the last, so it also covers letter
      // spacing and the room added by justifying.
      const float x0 = origin.x + std::round(start.x), x1 = origin.x + std::round(layout.placed[last].x + layout.placed[last].advance);
      const float y0 = origin.y + centre - thickness / 2, y1 = y0 + thickness;
      geometry.AddQuad({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}}, {solid, solid, solid, solid},
                       engine::Color32::From(color));
      k = last + 1;
    }
  }
}

}  // namespace

// The settings must carry the font and size the layout was made with: glyph ids mean something
// only to their own font, and positions were computed for that size. Quads are added to
// `geometry`, which is not cleared here.
void TextPrinter::Print(const TextLayout& layout, const PrintSettings& settings, engine::Vector2 origin,
                        UIGeometry& geometry) {
  if (!settings.font) return;
  const float pictureSide = rare_ * settings.fontSize;
  const engine::Color32 pictureColor = engine::Color32::From(ExpressionColor());
  for (const TextLayout::Placed& p : layout.placed) {
    // Pens are rounded to whole pixels across, so glyph images rendered at pixel size line up with
    // the screen's columns when the origin is whole too.
    const float penX = origin.x + std::round(p.x), penY = origin.y + p.baseline;
    if (const ExpressionInfo* e = p.expression) {
      geometry.AddQuad({{penX, penY, 0}, {penX, penY + pictureSide, 0}, {penX + pictureSide, penY + pictureSide, 0},
                        {penX + pictureSide, penY, 0}},
                       {{e->x, e->y}, {e->x, e->y + e->size}, {e->x + e->size, e->y + e->size}, {e->x + e->size, e->y}},
                       pictureColor);
      continue;
    }
    GlyphQuad q;
    // With a FontFace this call may render the glyph and grow its atlas, which outdates the
    // texture coordinates of quads added before. Font::generation() changes when that happens, and
    // the text must then be printed again.
    if (!settings.font->Glyph(p.shaped.glyph, settings.fontSize, p.style.bold, q)) continue;
    const float x0 = penX + p.shaped.offsetX + q.x0, x1 = penX + p.shaped.offsetX + q.x1;
    const float y0 = penY + p.shaped.offsetY + q.y0, y1 = penY + p.shaped.offsetY + q.y1;
    // Italic leans the glyph about its baseline.
    const float lean0 = p.style.italic ? kItalicSlant * (y0 - penY) : 0;
    // With the baseline at 0, a top edge at 15 moves 3 pixels right and a bottom edge at -5 moves
    // 1 left.
    const float lean1 = p.style.italic ? kItalicSlant * (y1 - penY) : 0;
    const engine::Color32 color = engine::Color32::From(Multiply(p.style.color, settings.tint));
    for (int strike = 0; strike <= (q.overstrike ? 1 : 0); ++strike)
      geometry.AddQuad({{x0 + lean0 + strike, y0, 0}, {x0 + lean1 + strike, y1, 0}, {x1 + lean1 + strike, y1, 0},
                        {x1 + lean0 + strike, y0, 0}},
                       {{q.uv0.x, q.uv0.y}, {q.uv0.x, q.uv1.y}, {q.uv1.x, q.uv1.y}, {q.uv1.x, q.uv0.y}}, color);
  }
  engine::Vector2 solid;
  // The solid texel is asked for after all glyphs, since any of them may have grown the texture
  // and changed its coordinates.
  if (settings.font->SolidTexel(solid))
    for (const TextLayout::Line& line : layout.lines) PrintLines(layout, line, settings, origin, solid, geometry);
}

namespace {

// The line whose band (with the spacing below it) holds the point, or the
// nearest; `distance` is how far the point lies outside it. The layout has lines.
const TextLayout::Line* NearestLine(const TextLayout& layout, engine::Vector2 point, float& distance) {
  const TextLayout::Line* line = nullptr;
  for (std::size_t k = 0; k < layout.lines.size(); ++k) {
    const TextLayout::Line& l = layout.lines[k];
    // The band reaches down to the next line's top, so a point in the spacing belongs to the line
    // above it. On a shared edge the upper line wins, as a later one must be strictly nearer.
    const float bottom = k + 1 < layout.lines.size() ? layout.lines[k + 1].top : l.top - l.height;
    const float outside = point.y > l.top ? point.y - l.top : point.y < bottom ? bottom - point.y : 0;
    if (!line || outside < distance) {
      line = &l;
      distance = outside;
    }
  }
  return line;
}

}  // namespace

// The point is relative to the layout, not to the origin it was printed at. Precise asks which
// character lies under the point, with -1 for none; otherwise the result is the nearest boundary
// between characters.
int TextPrinter::GetCharacterIndex(const TextLayout& layout, engine::Vector2 point, bool precise) {
  if (layout.lines.empty()) return -1;
  float nearest = 0;
  const TextLayout::Line* line = NearestLine(layout, point, nearest);
  if (precise && nearest > 0) return -1;
  if (line->first == line->end) {
    // An empty line: the boundary after the text before it.
    if (precise || line->first == 0) return precise ? -1 : 0;
    return layout.placed[line->first - 1].end;
  }
  for (int k = line->first; k < line->end; ++k) {
    const TextLayout::Placed& p = layout.placed[k];
    if (precise) {
      if (point.x >= p.x && point.x < p.x + p.advance) return p.first;
    } else if (point.x < p.x + p.advance / 2) {
      return p.first;
    }
  }
  return precise ? -1 : layout.placed[line->end - 1].end;
}

// An index where a line wrapped belongs to the start of the next line, because the last line
// starting at or before it is chosen. An index inside markup goes to the next visible character:
// in "[b]ab", indices 0 to 3 all stand before "a".
TextPrinter::Caret TextPrinter::CaretAt(const TextLayout& layout, int index) {
  if (layout.lines.empty()) return {};
  int lineIndex = 0;
  for (std::size_t k = 1; k < layout.lines.size(); ++k)
    if (layout.lines[k].textFirst <= index) lineIndex = static_cast<int>(k);
  const TextLayout::Line& line = layout.lines[lineIndex];
  for (int k = line.first; k < line.end; ++k)
    if (layout.placed[k].first >= index) return {layout.placed[k].x, lineIndex};
  if (line.first == line.end) return {line.left, lineIndex};
  // Nothing on the line starts at or after the index, so the caret stands behind its last piece,
  // as it does at a line break.
  const TextLayout::Placed& last = layout.placed[line.end - 1];
  return {last.x + last.advance, lineIndex};
}

int TextPrinter::CaretIndexAt(const TextLayout& layout, engine::Vector2 point) {
  if (layout.lines.empty()) return 0;
  float nearest = 0;
  const TextLayout::Line* line = NearestLine(layout, point, nearest);
  for (int k = line->first; k < line->end; ++k) {
    const TextLayout::Placed& p = layout.placed[k];
    if (point.x < p.x + p.advance / 2) return p.first;
  }
  // Past the last character, or on an empty line, the line's own end is the answer, so clicking a
  // blank line puts the caret there.
  return line->textEnd;
}

// Searches the source text back from the index for the nearest opening tag. In "[url=a]b[/url]"
// index 7 gives "a", while 6 (still in the tag) and 8 (the closing tag) give nothing. A link that
// is never closed runs to the text's end.
std::string TextPrinter::GetUrlAtCharacterIndex(const std::string& text, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= text.size()) return "";
  const std::size_t open = text.rfind("[url=", static_cast<std::size_t>(index));
  if (open == std::string::npos) return "";
  const std::size_t targetEnd = text.find(']', open + 5);
  if (targetEnd == std::string::npos || targetEnd >= static_cast<std::size_t>(index)) return "";
  const std::size_t close = text.find("[/url]", targetEnd);
  if (close != std::string::npos && close <= static_cast<std::size_t>(index)) return "";
  return text.substr(open + 5, targetEnd - open - 5);
}

}  // namespace uikit
