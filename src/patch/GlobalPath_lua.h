#pragma once
// Describes GlobalPath to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterGlobalPath(engine::ClassRegistry& registry);

}  // namespace Holmfast
