#include "uikit/UISprite_lua.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIAtlas.h"
#include "uikit/UISprite.h"
#include "uikit/UITexture.h"

namespace uikit {
namespace {

// The object's atlas component, shared with the object that owns it.
std::shared_ptr<UIAtlas> AtlasOf(engine::GameObject* object) {
  if (!object) return nullptr;
  for (const auto& component : object->components())
    if (auto atlas = std::dynamic_pointer_cast<UIAtlas>(component)) return atlas;
  return nullptr;
}

}  // namespace

void RegisterUISprite(engine::ClassRegistry& registry) {
  auto& atlas = registry.Class<UIAtlas, engine::Component>("UIAtlas");
  atlas.Property("texture", &UIAtlas::texture, &UIAtlas::SetTexture);
  atlas.Property("material", &UIAtlas::material, &UIAtlas::SetMaterial);
  atlas.Property("spriteTable", &UIAtlas::spriteTable, &UIAtlas::SetSpriteTable);
  atlas.Property("spriteNames", [](const UIAtlas& a) {
    std::vector<std::string> names;
    for (const UISpriteData& s : a.sprites()) names.push_back(s.name);
    return names;
  });
  atlas.Method("HasSprite", [](const UIAtlas& a, const std::string& name) { return a.GetSprite(name) != nullptr; });

  auto& sprite = registry.Class<UISprite, UIWidget>("UISprite");
  sprite.Enum("Type", {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
  sprite.Enum("FillDirection",
              {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
  // The atlas is given as the object that carries it: an atlas template
  // ({"asset": ...}) or an object of the same tree ({"object": ...}).
  sprite.Property("atlas", [](const UISprite& s) { return s.atlas() ? s.atlas()->gameObject() : nullptr; },
                  [](UISprite& s, engine::GameObject* object) { s.SetAtlas(AtlasOf(object)); });
  sprite.Property("spriteName", &UISprite::spriteName, &UISprite::SetSpriteName);
  sprite.Property("type", &UISprite::type, &UISprite::SetType);
  sprite.Property("fillDirection", &UISprite::fillDirection, &UISprite::SetFillDirection);
  sprite.Property("fillAmount", &UISprite::fillAmount, &UISprite::SetFillAmount);
  sprite.Property("invert", &UISprite::invert, &UISprite::SetInvert);
  sprite.Property("fillCenter", &UISprite::fillCenter, &UISprite::SetFillCenter);
  sprite.Method("MakePixelPerfect", &UISprite::MakePixelPerfect);

  auto& texture = registry.Class<UITexture, UIWidget>("UITexture");
  texture.Property("mainTexture", &UITexture::texture, &UITexture::SetTexture);
  texture.Property("material", &UITexture::customMaterial, &UITexture::SetCustomMaterial);
  texture.Property("uvRect", &UITexture::uvRect, &UITexture::SetUvRect);
  texture.Method("MakePixelPerfect", &UITexture::MakePixelPerfect);
}

}  // namespace uikit
