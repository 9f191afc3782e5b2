#pragma once
// Describes GameTimer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterGameTimer(engine::ClassRegistry& registry);

}  // namespace Holmfast
