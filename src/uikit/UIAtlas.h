#pragma once
// An atlas: one texture holding many sprites, and the table of where each
// sprite is in it. A component, so that an atlas is an object template of
// its own (or an object of a UI's tree) that sprites refer to. The table is
// the JSON the atlas packer writes (docs/ui.md):
//   {"width": 256, "height": 128, "sprites": [{"name": "button", "x": 0, "y": 0,
//     "width": 40, "height": 24, "border": [8, 8, 8, 8], "padding": [0, 0, 0, 0]}]}
// with rectangles in pixels from the image's top left, and border and
// padding as [left, bottom, right, top].
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/TextAsset.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace uikit {

struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  // The edges that keep their size when a sliced sprite is stretched.
  int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  // Transparent pixels trimmed off the sprite when packed: still part of its size.
  int paddingLeft = 0, paddingBottom = 0, paddingRight = 0, paddingTop = 0;

  bool hasBorder() const { return borderLeft || borderBottom || borderRight || borderTop; }
  friend bool operator==(const UISpriteData&, const UISpriteData&) = default;
};

class UIAtlas : public engine::Component {
 public:
  const std::shared_ptr<engine::Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<engine::Texture2D> texture) { texture_ = std::move(texture); }
  // nullptr: the toolkit's default material.
  const std::shared_ptr<engine::Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<engine::Material> material) { material_ = std::move(material); }

  // The table as a text asset; setting it reads it (an error is logged and
  // leaves the atlas without sprites).
  const std::shared_ptr<engine::TextAsset>& spriteTable() const { return spriteTable_; }
  void SetSpriteTable(std::shared_ptr<engine::TextAsset> table);
  // Reads a table's text; false with `error`, and `out` empty, when it is not one.
  static bool ParseSpriteTable(std::string_view json, std::vector<UISpriteData>& out, std::string& error);

  const std::vector<UISpriteData>& sprites() const { return sprites_; }
  void SetSprites(std::vector<UISpriteData> sprites) { sprites_ = std::move(sprites); }
  // nullptr when the atlas has no sprite of that name.
  const UISpriteData* GetSprite(std::string_view name) const;

 private:
  std::shared_ptr<engine::Texture2D> texture_;
  std::shared_ptr<engine::Material> material_;
  std::shared_ptr<engine::TextAsset> spriteTable_;
  std::vector<UISpriteData> sprites_;
};

}  // namespace uikit
