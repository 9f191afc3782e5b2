// Describes SdkTools to the class registry, for scripts.
#include "device/SdkTools.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

// Scripts choose the Java result type by the name they call, since they cannot name a template
// argument; the private CallJava is therefore not registered, only its typed wrappers are.
void RegisterSdkTools(engine::ClassRegistry& registry) {
  auto& c = registry.Class<SdkTools, engine::Component>("SdkTools", "Holmfast");
  c.Static("CallJava_ReturnVoid", &SdkTools::CallJava_ReturnVoid);
  c.Static("CallJava_ReturnInt", &SdkTools::CallJava_ReturnInt);
  c.Static("CallJava_ReturnFloat", &SdkTools::CallJava_ReturnFloat);
  c.Static("CallJava_ReturnString", &SdkTools::CallJava_ReturnString);
  c.Static("CallJava_ReturnLong", &SdkTools::CallJava_ReturnLong);
}

}  // namespace Holmfast
