#pragma once
// Describes UITexture to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUITexture(engine::ClassRegistry& registry);

}  // namespace uikit
