#include "ui/EventHandlers_lua.h"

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
