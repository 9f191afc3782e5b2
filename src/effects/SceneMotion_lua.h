#pragma once
// Describes the motion behaviours to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterSceneMotion(engine::ClassRegistry& registry);

}  // namespace Holmfast
