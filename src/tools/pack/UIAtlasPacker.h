#pragma once
// Packs a folder of PNG sprites into one atlas image and its sprite table
// (the JSON UIAtlas reads), for the pack tool's `atlas` command. Every
// "*.png" directly in the folder is a sprite named by its file name
// without ".png"; fully transparent edges are trimmed off and kept as
// padding. Borders for slicing come from the side file "borders.json" in
// the folder: {"button": [left, bottom, right, top]} in pixels; sprites
// with borders are not trimmed. The output is the same bytes for the same
// folder: sprites are placed in name order by stb_rect_pack, in the
// smallest power-of-two image (width first) up to maxSize that holds them.
#include <filesystem>
#include <string>
#include <vector>

#include "uikit/UIAtlas.h"

namespace uikit {

struct AtlasPackOptions {
  int spacing = 1;     // transparent pixels between sprites
  int maxSize = 4096;  // the largest width or height
};

struct PackedAtlas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top
  std::vector<UISpriteData> sprites;

  std::vector<std::uint8_t> EncodePng() const;
  // The sprite table, in the order and layout it is always written in.
  std::string TableJson() const;
};

// Throws std::runtime_error naming the file at fault.
PackedAtlas PackAtlas(const std::filesystem::path& folder, const AtlasPackOptions& options = {});
// Writes `out` + ".png" and `out` + ".atlas.json" (a texture and a text asset
// when packed into a bundle).
void WriteAtlas(const PackedAtlas& atlas, const std::filesystem::path& out);

}  // namespace uikit
