// Describes UISprite to the class registry, for scripts and content.
#include <memory>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIAtlas.h"
#include "uikit/UISprite.h"

namespace uikit {
namespace {

// The object's atlas component, shared with the object that owns it.
std::shared_ptr<UIAtlas> AtlasOf(engine::GameObject* object) {
  // A null object or one without an atlas gives nullptr, which clears the sprite's atlas when
  // assigned. With several atlases on the object, the first in component order is used.
  if (!object) return nullptr;
  for (const auto& component : object->components())
    if (auto atlas = std::dynamic_pointer_cast<UIAtlas>(component)) return atlas;
  return nullptr;
}

}  // namespace

void RegisterUISprite(engine::ClassRegistry& registry) {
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
}

}  // namespace uikit
