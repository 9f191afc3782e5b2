#pragma once
// Describes LightingChain to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterLightingChain(engine::ClassRegistry& registry);

}  // namespace Holmfast
