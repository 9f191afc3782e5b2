/*
 * Cuts each PNG of a folder down to the rectangle worth keeping, finds an image size that holds
 * them all, and copies the pixels over. PackAtlas drives it: ReadSources decodes and measures,
 * Place is tried on growing sizes, then the rows are copied. The position in the sources vector
 * ties these stages together, since the output of Place is read back by the same index. WriteAtlas
 * saves the result as an image and a JSON table.
 */
#include "tools/pack/UIAtlasPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/io/Files.h"
#include "engine/render/Texture2D.h"

namespace uikit {
namespace fs = std::filesystem;
namespace {

struct Source {
  std::string name;
  std::shared_ptr<engine::Texture2D> image;
  UISpriteData sprite;  // its rectangle in the image (x, y), size, border and padding
};

std::uint8_t AlphaAt(const engine::Texture2D& image, int x, int y) {
  return image.GetRawTextureData()[(static_cast<std::size_t>(y) * image.width() + x) * 4 + 3];
}

// The smallest rectangle holding every pixel that is not fully transparent;
// one transparent pixel for an image that is all transparent.
void Trim(const engine::Texture2D& image, UISpriteData& s) {
  // The box starts inside out, so the first visible pixel sets all four edges, and right is still
  // -1 afterwards only if none was found.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (AlphaAt(image, x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) left = right = top = bottom = 0;
  s.x = left, s.y = top;
  // Both edges are inclusive, hence the + 1. With columns 2 to 6 visible in an image 10 wide,
  // width is 5, paddingLeft 2 and paddingRight 10 - 1 - 6 = 3, which add up to 10 again.
  s.width = right - left + 1, s.height = bottom - top + 1;
  s.paddingLeft = left, s.paddingTop = top;
  s.paddingRight = image.width() - 1 - right, s.paddingBottom = image.height() - 1 - bottom;
}

std::map<std::string, std::array<int, 4>> ReadBorders(const fs::path& file) {
  std::map<std::string, std::array<int, 4>> borders;
  if (!fs::exists(file)) return borders;
  std::string error;
  auto text = engine::files::ReadText(file.string(), error);
  if (!text) throw std::runtime_error(file.string() + ": " + error);
  // With exceptions off, a syntax error gives a discarded value, so the message thrown below can
  // name the file.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    throw std::runtime_error(file.string() + ": not a JSON object of sprite names");
  for (const auto& [name, value] : doc.items()) {
    bool ok = value.is_array() && value.size() == 4;
    for (const auto& v : value) ok = ok && v.is_number_integer() && v.get<int>() >= 0;
    if (!ok) throw std::runtime_error(file.string() + ": " + name + ": a border is [left, bottom, right, top] in pixels");
    borders[name] = {value[0], value[1], value[2], value[3]};
  }
  return borders;
}

std::vector<Source> ReadSources(const fs::path& folder) {
  std::vector<Source> sources;
  if (!fs::is_directory(folder)) throw std::runtime_error(folder.string() + ": not a folder");
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  // Directory iteration has no set order; sorting makes the packing and the table repeatable.
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error(folder.string() + ": no .png sprites");
  for (const fs::path& file : files) {
    auto bytes = engine::files::ReadBytes(file.string());
    if (!bytes) throw std::runtime_error(file.string() + ": cannot read");
    std::string error;
    auto image = engine::Texture2D::Decode(*bytes, error);
    if (!image) throw std::runtime_error(file.string() + ": not an image: " + error);
    Source s{file.stem().string(), image, {}};
    s.sprite.name = s.name;
    sources.push_back(std::move(s));
  }
  const fs::path bordersFile = folder / "borders.json";
  for (const auto& [name, b] : ReadBorders(bordersFile)) {
    const std::string& sprite = name;
    auto it = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.name == sprite; });
    if (it == sources.end()) throw std::runtime_error(bordersFile.string() + ": " + name + ": no " + name + ".png");
    // Opposite borders may meet but not overlap: 4 + 6 passes for a sprite 10 wide, 4 + 7 does
    // not.
    if (b[0] + b[2] > it->image->width() || b[1] + b[3] > it->image->height())
      throw std::runtime_error(bordersFile.string() + ": " + name + ": the borders are larger than the sprite");
    UISpriteData& d = it->sprite;
    d.borderLeft = b[0], d.borderBottom = b[1], d.borderRight = b[2], d.borderTop = b[3];
  }
  // Runs after the borders are filled in, because hasBorder() decides between keeping the whole
  // image and trimming it.
  for (Source& s : sources) {
    if (s.sprite.hasBorder()) {
      s.sprite.width = s.image->width(), s.sprite.height = s.image->height();
    } else {
      Trim(*s.image, s.sprite);
    }
  }
  return sources;
}

// Places the sprites at (x, y) within width x height; false when they do not fit.
bool Place(std::vector<Source>& sources, int width, int height, int spacing, std::vector<UISpriteData>& out) {
  // stb_rect_pack needs at least as many nodes as the target is wide to pack without rounding
  // widths up.
  std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
  std::vector<stbrp_rect> rects(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    // The spacing is added on the right and bottom, even at the edge of the atlas: at spacing 1 a
    // sprite 15 wide fits an atlas 16 wide, but one 16 wide needs 32.
    rects[i].w = sources[i].sprite.width + spacing;
    rects[i].h = sources[i].sprite.height + spacing;
  }
  stbrp_context context;
  stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
  if (!stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()))) return false;
  out.clear();
  // stb_rect_pack hands the rectangles back in the order given, so out[i] belongs to sources[i],
  // as PackAtlas requires. Width and height stay those of the sprite, without the spacing.
  for (const stbrp_rect& r : rects) {
    UISpriteData d = sources[r.id].sprite;
    d.x = r.x, d.y = r.y;
    out.push_back(d);
  }
  return true;
}

}  // namespace

PackedAtlas PackAtlas(const fs::path& folder, const AtlasPackOptions& options) {
  std::vector<Source> sources = ReadSources(folder);
  PackedAtlas atlas;
  // Each try packs from scratch. Sizes go 16x16, 32x16, 32x32, 64x32 and so on; once width has
  // reached maxSize, only height still doubles.
  for (int width = 16, height = 16;;) {
    if (Place(sources, width, height, options.spacing, atlas.sprites)) {
      atlas.width = width, atlas.height = height;
      break;
    }
    if (width >= options.maxSize && height >= options.maxSize)
      throw std::runtime_error(folder.string() + ": the sprites do not fit in " + std::to_string(options.maxSize) +
                               "x" + std::to_string(options.maxSize));
    (width <= height && width < options.maxSize ? width : height) *= 2;
  }
  // Starting from zeros leaves the spacing and the unused area fully transparent.
  atlas.rgba.assign(static_cast<std::size_t>(atlas.width) * atlas.height * 4, 0);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const UISpriteData& from = sources[i].sprite;  // the rectangle within its own image
    const UISpriteData& to = atlas.sprites[i];
    const auto& pixels = sources[i].image->GetRawTextureData();
    for (int row = 0; row < from.height; ++row) {
      // Byte offsets of the row's first pixel, each by its own image's width: row 0 of a sprite at
      // (2, 3) in an image 10 wide starts at (3 * 10 + 2) * 4 = 128.
      const std::size_t source = (static_cast<std::size_t>(from.y + row) * sources[i].image->width() + from.x) * 4;
      const std::size_t target = (static_cast<std::size_t>(to.y + row) * atlas.width + to.x) * 4;
      std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(source), from.width * 4,
                  atlas.rgba.begin() + static_cast<std::ptrdiff_t>(target));
    }
  }
  return atlas;
}

std::vector<std::uint8_t> PackedAtlas::EncodePng() const { return engine::Texture2D(width, height, rgba).EncodeToPNG(); }

std::string PackedAtlas::TableJson() const {
  // ordered_json keeps keys in the order they are set, where plain json would sort them by name.
  nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
  for (const UISpriteData& s : this->sprites) {
    nlohmann::ordered_json entry;
    entry["name"] = s.name;
    entry["x"] = s.x;
    entry["y"] = s.y;
    entry["width"] = s.width;
    entry["height"] = s.height;
    entry["border"] = {s.borderLeft, s.borderBottom, s.borderRight, s.borderTop};
    entry["padding"] = {s.paddingLeft, s.paddingBottom, s.paddingRight, s.paddingTop};
    sprites.push_back(std::move(entry));
  }
  nlohmann::ordered_json doc;
  doc["width"] = width;
  doc["height"] = height;
  doc["sprites"] = std::move(sprites);
  return doc.dump(1) + "\n";
}

void WriteAtlas(const PackedAtlas& atlas, const fs::path& out) {
  if (out.has_parent_path()) fs::create_directories(out.parent_path());
  const std::vector<std::uint8_t> png = atlas.EncodePng();
  // The extension is appended, not replaced, so "ui.v2" becomes ui.v2.png and ui.v2.atlas.json.
  engine::files::WriteAtomic(out.string() + ".png",
                             std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  engine::files::WriteAtomic(out.string() + ".atlas.json", atlas.TableJson());
}

}  // namespace uikit
