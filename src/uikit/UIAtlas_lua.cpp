// Describes UIAtlas to the class registry, for scripts and content.
#include <string>
#include <vector>

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIAtlas.h"

namespace uikit {

// Assigning spriteTable goes through SetSpriteTable, so the table is parsed during the assignment
// and the sprite list replaced.
void RegisterUIAtlas(engine::ClassRegistry& registry) {
  auto& atlas = registry.Class<UIAtlas, engine::Component>("UIAtlas");
  atlas.Property("texture", &UIAtlas::texture, &UIAtlas::SetTexture);
  atlas.Property("material", &UIAtlas::material, &UIAtlas::SetMaterial);
  atlas.Property("spriteTable", &UIAtlas::spriteTable, &UIAtlas::SetSpriteTable);
  // Builds a fresh list at each read, in table order and with duplicate names kept. It has no
  // setter.
  atlas.Property("spriteNames", [](const UIAtlas& a) {
    std::vector<std::string> names;
    for (const UISpriteData& s : a.sprites()) names.push_back(s.name);
    return names;
  });
  atlas.Method("HasSprite", [](const UIAtlas& a, const std::string& name) { return a.GetSprite(name) != nullptr; });
}

}  // namespace uikit
