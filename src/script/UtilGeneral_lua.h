#pragma once
// Describes UtilGeneral to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilGeneral(engine::ClassRegistry& registry);

}  // namespace Holmfast
