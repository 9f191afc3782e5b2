#pragma once
// Describes UtilScreen to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilScreen(engine::ClassRegistry& registry);

}  // namespace Holmfast
