#pragma once
// Describes UtilMd5 to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilMd5(engine::ClassRegistry& registry);

}  // namespace Holmfast
