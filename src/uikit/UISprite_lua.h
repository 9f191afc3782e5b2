#pragma once
// Describes UIAtlas, UISprite and UITexture to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUISprite(engine::ClassRegistry& registry);

}  // namespace uikit
