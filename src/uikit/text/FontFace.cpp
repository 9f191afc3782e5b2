#include "uikit/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/io/MappedFile.h"

namespace uikit {
namespace {

// One FreeType library for the process. Clients on several threads (load
// bots) share it: faces are made and ended under its lock, as FreeType
// asks of a library used by more than one thread; a face is then used by
// its own client's thread only.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    FT_Init_FreeType(&made);
    return made;
  }();
  return library;
}

// How much bold widens a glyph, in 26.6 units.
FT_Pos BoldStrength(int size) { return std::max<FT_Pos>(64, size * 64 / 16); }

}  // namespace

struct FontFace::Native {
  // FreeType and HarfBuzz read the font in place: a copy of bytes handed
  // in, or a file mapped (only the pages of the glyphs used are loaded).
  std::vector<std::uint8_t> copy;
  std::unique_ptr<engine::MappedFile> file;
  std::span<const std::uint8_t> bytes;
  FT_Face face = nullptr;
  hb_blob_t* blob = nullptr;
  hb_face_t* hbFace = nullptr;
  hb_font_t* hbFont = nullptr;
  hb_buffer_t* buffer = nullptr;

  ~Native() {
    if (buffer) hb_buffer_destroy(buffer);
    if (hbFont) hb_font_destroy(hbFont);
    if (hbFace) hb_face_destroy(hbFace);
    if (blob) hb_blob_destroy(blob);
    if (face) {
      std::lock_guard lock(LibraryLock());
      FT_Done_Face(face);
    }
  }
};

std::shared_ptr<FontFace> FontFace::FromBytes(std::span<const std::uint8_t> bytes, std::string& error) {
  auto native = std::make_unique<Native>();
  native->copy.assign(bytes.begin(), bytes.end());
  native->bytes = native->copy;
  return FromNative(std::move(native), error);
}

std::shared_ptr<FontFace> FontFace::FromFile(const std::filesystem::path& path, std::string& error) {
  auto native = std::make_unique<Native>();
  native->file = engine::MappedFile::Open(path.string());
  if (!native->file) {
    error = "cannot open " + path.string();
    return nullptr;
  }
  native->bytes = native->file->bytes();
  auto font = FromNative(std::move(native), error);
  if (!font) error = path.string() + ": " + error;
  return font;
}

std::shared_ptr<FontFace> FontFace::FromNative(std::unique_ptr<Native> native, std::string& error) {
  FT_Library library = Library();
  if (!library) {
    error = "FreeType cannot start";
    return nullptr;
  }
  std::unique_lock made(LibraryLock());
  if (FT_Error e = FT_New_Memory_Face(library, native->bytes.data(), static_cast<FT_Long>(native->bytes.size()), 0,
                                      &native->face)) {
    error = "not a font (FreeType error " + std::to_string(e) + ")";
    native->face = nullptr;
    return nullptr;
  }
  made.unlock();
  if (!FT_IS_SCALABLE(native->face)) {
    error = "not an outline font";
    return nullptr;
  }
  native->blob = hb_blob_create(reinterpret_cast<const char*>(native->bytes.data()),
                                static_cast<unsigned>(native->bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  native->hbFace = hb_face_create(native->blob, 0);
  native->hbFont = hb_font_create(native->hbFace);
  native->buffer = hb_buffer_create();
  auto font = std::shared_ptr<FontFace>(new FontFace(std::move(native)));
  font->name = font->native_->face->family_name ? font->native_->face->family_name : "";
  return font;
}

FontFace::FontFace(std::unique_ptr<Native> native) : native_(std::move(native)) {}

FontFace::~FontFace() = default;

void FontFace::Shape(std::u32string_view text, int size, bool bold, std::vector<ShapedGlyph>& out) {
  hb_buffer_t* buffer = native_->buffer;
  hb_buffer_reset(buffer);
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                      static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  // Positions come back in 26.6 pixels.
  hb_font_set_scale(native_->hbFont, size * 64, size * 64);
  hb_shape(native_->hbFont, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  const float extra = bold ? BoldStrength(size) / 64.0f : 0.0f;
  for (unsigned i = 0; i < count; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / 64.0f + (pos[i].x_advance ? extra : 0),
                   pos[i].x_offset / 64.0f, pos[i].y_offset / 64.0f});
}

const FontFace::Cached& FontFace::Render(std::uint32_t glyph, int size, bool bold) {
  const std::uint64_t key = (static_cast<std::uint64_t>(glyph) << 32) | (static_cast<std::uint64_t>(size) << 1) | bold;
  auto [it, added] = cache_.try_emplace(key);
  Cached& cached = it->second;
  if (!added) return cached;
  FT_Face face = native_->face;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) ||
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT))
    return cached;
  if (bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    const FT_Pos strength = BoldStrength(size);
    FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0);
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return cached;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0) return cached;
  cached.drawn = atlas_.Add(static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.buffer, bitmap.pitch,
                            cached.rect);
  cached.left = face->glyph->bitmap_left;
  cached.top = face->glyph->bitmap_top;
  return cached;
}

bool FontFace::Glyph(std::uint32_t glyph, int size, bool bold, GlyphQuad& out) {
  const Cached& cached = Render(glyph, size, bold);
  if (!cached.drawn) return false;
  const GlyphAtlas::Rect& r = cached.rect;
  out.x0 = static_cast<float>(cached.left);
  out.x1 = out.x0 + r.width;
  out.y1 = static_cast<float>(cached.top);
  out.y0 = out.y1 - r.height;
  out.uv0 = atlas_.UV(static_cast<float>(r.x), static_cast<float>(r.y));
  out.uv1 = atlas_.UV(static_cast<float>(r.x + r.width), static_cast<float>(r.y + r.height));
  out.overstrike = false;
  return true;
}

float FontFace::Ascent(int size) const {
  // The ascender-to-descender box fits a line as high as the size. A damaged
  // font's box can have no height or lie beyond the line: the baseline stays
  // within the line, at its bottom for a box of no height.
  const FT_Face face = native_->face;
  const float ascender = face->ascender, descender = -static_cast<float>(face->descender);
  const float line = static_cast<float>(size);
  if (!(ascender + descender > 0)) return line;
  return std::clamp(std::round(line * ascender / (ascender + descender)), 0.0f, line);
}

bool FontFace::SolidTexel(engine::Vector2& uv) {
  uv = atlas_.SolidUV();
  return true;
}

}  // namespace uikit
