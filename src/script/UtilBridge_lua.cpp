// Describes UtilBridge to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "script/UtilBridge.h"

namespace Holmfast {

void RegisterUtilBridge(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  // A script's own calls: an error raised inside reaches the calling script.
  c.Static("CallMethod", [](const std::string& module, const std::string& func, const engine::Variant::Array& args) {
    Util::CallMethodFromScript(module, func, args);
  });
  c.Static("CallMethod",
           [](const std::string& module, const std::string& func) { Util::CallMethodFromScript(module, func); });
  c.Static("DoString", &Util::DoStringFromScript);
  c.Static("DoPath", &Util::DoPath);
  c.Static("DoUrl", &Util::DoUrl);
  c.Static("ChlxorDoPath", &Util::ChlxorDoPath);
  c.Doc("CallMethod", "Calls the script function module.func with the values of args.");
  c.Doc("DoPath", "Fetches the text at a URL (file:// for a local file) and runs it on a later frame.");
  c.Doc("ChlxorDoPath", "Fetches the bytes at a URL, deciphers them with Chlxor and runs them.");
}

}  // namespace Holmfast
