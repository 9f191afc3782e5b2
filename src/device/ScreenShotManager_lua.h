#pragma once
// Describes ScreenShotManager to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterScreenShotManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
