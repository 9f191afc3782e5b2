/*
 * Turns the JSON text of an atlas's sprite table into UISpriteData records and looks them up by
 * name. SetSpriteTable keeps the asset and passes its text to ParseSpriteTable, which fills
 * sprites_, the list that GetSprite searches. Parsing is all or nothing: the first bad entry
 * empties the list and leaves a message naming that entry, which SetSpriteTable logs with the
 * object's and the asset's name.
 */
#include "uikit/UIAtlas.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/CheckedNumber.h"

namespace uikit {

bool UIAtlas::ParseSpriteTable(std::string_view json, std::vector<UISpriteData>& out, std::string& error) {
  out.clear();
  // With exceptions turned off, malformed text gives a discarded value, which the next check
  // refuses, instead of a throw.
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
  for (std::size_t i = 0; i < sprites->size(); ++i) {
    const nlohmann::json& s = (*sprites)[i];
    const std::string where = "sprites[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = where + ": a sprite needs a name";
      out.clear();
      return false;
    }
    UISpriteData d;
    d.name = s["name"];
    const std::string sprite = where + " (" + d.name + "): ";
    static constexpr const char* kRectangle = "x, y, width and height are whole numbers";
    static constexpr const char* kSides = "border and padding are [left, bottom, right, top]";
    // A whole number within an int's range; else the refusal, `shape` when it is no whole number at all.
    auto number = [&](const nlohmann::json& v, const std::string& at, int& to, const char* shape) {
      // Tests the JSON type, not the value: 8 passes, while 8.0, "8" and null are refused.
      if (!v.is_number_integer()) {
        error = sprite + shape;
        return false;
      }
      try {
        to = engine::JsonNumber<int>(v);
        return true;
      } catch (const engine::NumberError& e) {
        error = sprite + at + ": " + e.what();
        return false;
      }
    };
    // An absent key counts as success and leaves the field at its default of 0.
    auto member = [&](const char* key, int& to) { return !s.contains(key) || number(s[key], key, to, kRectangle); };
    auto four = [&](const char* key, int& left, int& bottom, int& right, int& top) {
      if (!s.contains(key)) return true;
      const nlohmann::json& a = s[key];
      if (!a.is_array() || a.size() != 4) {
        error = sprite + kSides;
        return false;
      }
      // Same order as the JSON array: [8, 4, 6, 2] gives left 8, bottom 4, right 6 and top 2.
      int* sides[] = {&left, &bottom, &right, &top};
      for (std::size_t k = 0; k < 4; ++k)
        if (!number(a[k], std::string(key) + "[" + std::to_string(k) + "]", *sides[k], kSides)) return false;
      return true;
    };
    if (!member("x", d.x) || !member("y", d.y) || !member("width", d.width) || !member("height", d.height) ||
        !four("border", d.borderLeft, d.borderBottom, d.borderRight, d.borderTop) ||
        !four("padding", d.paddingLeft, d.paddingBottom, d.paddingRight, d.paddingTop)) {
      out.clear();
      return false;
    }
    out.push_back(std::move(d));
  }
  return true;
}

void UIAtlas::SetSpriteTable(std::shared_ptr<engine::TextAsset> table) {
  spriteTable_ = std::move(table);
  // The old sprites go before the null check, so setting no table also empties the atlas. Pointers
  // obtained earlier from GetSprite are invalid from here on.
  sprites_.clear();
  if (!spriteTable_) return;
  std::string error;
  if (!ParseSpriteTable(spriteTable_->text(), sprites_, error))
    engine::Log::Error("UIAtlas " + (gameObject() ? gameObject()->name() : std::string()) + ": " + spriteTable_->name +
                       ": " + error);
}

// A linear search in table order, so the first of two sprites with the same name wins. The pointer
// leads into sprites_ and holds only until the list is replaced.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  for (const UISpriteData& sprite : sprites_)
    if (sprite.name == name) return &sprite;
  return nullptr;
}

}  // namespace uikit
