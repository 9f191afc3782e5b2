#pragma once
// Describes EventHandler, an entry of a widget's handler lists, to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterEventHandlers(engine::ClassRegistry& registry);

}  // namespace Holmfast
