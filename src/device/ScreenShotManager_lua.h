#pragma once
// Describes ScreenShotManager and ImageTool to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterScreenShotManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
