#pragma once
// Describes the animation and particle hooks to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterAnimationHooks(engine::ClassRegistry& registry);

}  // namespace Holmfast
