#pragma once
// Describes the camera image effects to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterImageEffects(engine::ClassRegistry& registry);

}  // namespace Holmfast
