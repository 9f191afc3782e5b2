// Describes Component to the class registry, for scripts and content.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterComponent(ClassRegistry& registry) {
  auto& c = registry.Class<Component>("Component", "Engine");
  c.Property("transform", [](const Component& component) { return &component.transform(); });
  c.Property("gameObject", &Component::gameObject);
  c.Property("enabled", &Component::enabled, &Component::SetEnabled);
}

}  // namespace engine
