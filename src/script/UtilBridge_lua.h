#pragma once
// Describes UtilBridge to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilBridge(engine::ClassRegistry& registry);

}  // namespace Holmfast
