// Describes EventHandler, an entry of a widget's handler lists, to the class registry, for scripts.
#include "engine/reflect/ClassRegistry.h"
#include "ui/EventHandlers.h"

namespace Holmfast {

void RegisterEventHandlers(engine::ClassRegistry& registry) {
  auto& entry = registry.Class<EventHandler>("EventHandler", "Holmfast");
  entry.Property("func", [](const EventHandler& e) { return e.func; });
  entry.Property("args", [](const EventHandler& e) { return e.args; });
  entry.Method("Run", &EventHandler::Run);
}

}  // namespace Holmfast
