#include "script/UtilBridge_lua.h"

#include "engine/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "script/UtilBridge.h"

namespace Holmfast {

void RegisterUtilBridge(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("CallMethod", [](const std::string& module, const std::string& func, const engine::Variant::Array& args) {
    Util::CallMethod(module, func, args);
  });
  c.Static("CallMethod", [](const std::string& module, const std::string& func) { Util::CallMethod(module, func); });
  c.Static("DoString", &Util::DoString);
  c.Static("DoPath", &Util::DoPath);
  c.Static("DoUrl", &Util::DoUrl);
  c.Static("ChlxorDoPath", &Util::ChlxorDoPath);
}

}  // namespace Holmfast
