#include "uikit/UIAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace uikit {

bool UIAtlas::ParseSpriteTable(std::string_view json, std::vector<UISpriteData>& out, std::string& error) {
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "the sprite table is not a JSON object";
    return false;
  }
  const auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_array()) {
    error = "the sprite table has no \"sprites\" array";
    return false;
  }
  out.clear();
  for (std::size_t i = 0; i < sprites->size(); ++i) {
    const nlohmann::json& s = (*sprites)[i];
    const std::string where = "sprites[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = where + ": a sprite needs a name";
      return false;
    }
    UISpriteData d;
    d.name = s["name"];
    auto number = [&](const char* key, int& to) {
      if (!s.contains(key)) return true;
      if (!s[key].is_number_integer()) return false;
      to = s[key];
      return true;
    };
    auto four = [&](const char* key, int& left, int& bottom, int& right, int& top) {
      if (!s.contains(key)) return true;
      const nlohmann::json& a = s[key];
      if (!a.is_array() || a.size() != 4) return false;
      for (const auto& v : a)
        if (!v.is_number_integer()) return false;
      left = a[0], bottom = a[1], right = a[2], top = a[3];
      return true;
    };
    if (!number("x", d.x) || !number("y", d.y) || !number("width", d.width) || !number("height", d.height)) {
      error = where + " (" + d.name + "): x, y, width and height are whole numbers";
      return false;
    }
    if (!four("border", d.borderLeft, d.borderBottom, d.borderRight, d.borderTop) ||
        !four("padding", d.paddingLeft, d.paddingBottom, d.paddingRight, d.paddingTop)) {
      error = where + " (" + d.name + "): border and padding are [left, bottom, right, top]";
      return false;
    }
    out.push_back(std::move(d));
  }
  return true;
}

void UIAtlas::SetSpriteTable(std::shared_ptr<engine::TextAsset> table) {
  spriteTable_ = std::move(table);
  sprites_.clear();
  if (!spriteTable_) return;
  std::string error;
  if (!ParseSpriteTable(spriteTable_->text(), sprites_, error))
    engine::Log::Error("UIAtlas " + (gameObject() ? gameObject()->name() : std::string()) + ": " + spriteTable_->name +
                       ": " + error);
}

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  for (const UISpriteData& sprite : sprites_)
    if (sprite.name == name) return &sprite;
  return nullptr;
}

}  // namespace uikit
