#pragma once
// Describes GameManager to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterGameManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
