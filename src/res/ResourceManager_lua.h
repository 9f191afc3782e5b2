#pragma once
// Describes ResourceManager to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterResourceManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
