#pragma once
// Describes ImageEffectBase to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterImageEffectBase(engine::ClassRegistry& registry);

}  // namespace Holmfast
