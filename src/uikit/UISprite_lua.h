#pragma once
// Describes UISprite to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUISprite(engine::ClassRegistry& registry);

}  // namespace uikit
