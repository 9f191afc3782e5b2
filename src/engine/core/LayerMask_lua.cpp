// Describes LayerMask to the class registry, for scripts and content.
#include "engine/core/LayerMask.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

void RegisterLayerMask(ClassRegistry& registry) {
  auto& m = registry.Class<LayerMask>("LayerMask", "Engine");
  m.Constructor([] { return LayerMask{}; });
  m.Field("value", &LayerMask::value);
  m.Static("NameToLayer", &LayerMask::NameToLayer);
  m.Static("LayerToName", &LayerMask::LayerToName);
  // One name or a table of names.
  m.Static("GetMask", [](const std::string& name) { return LayerMask::GetMask({name}); });
  m.Static("GetMask", [](const std::vector<std::string>& names) { return LayerMask::GetMask(names); });
}

}  // namespace engine
