#pragma once
// Describes UtilPlatform to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilPlatform(engine::ClassRegistry& registry);

}  // namespace Holmfast
