// Describes ClassInfo to the class registry: scripts see a host class's
// description as Engine.Type (what Util.GetType gives, and what
// GameObject:AddComponent and GetComponent take besides a class name).
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterClassInfo(ClassRegistry& registry) {
  // The registry owns every description for the whole run: scripts borrow them.
  auto& c = registry.Class<ClassInfo>("Type", "Engine");
  c.Property("Name", [](const ClassInfo& info) { return info.name; });
  c.Property("Namespace", [](const ClassInfo& info) { return info.ns; });
  c.Property("FullName", [](const ClassInfo& info) { return info.fullName; });
}

}  // namespace engine
