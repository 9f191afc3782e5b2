#pragma once
// Describes QUON_US_SDK to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterQUON_US_SDK(engine::ClassRegistry& registry);

}  // namespace Holmfast
