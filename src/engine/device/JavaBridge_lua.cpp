// Describes the Java objects of the bridge (Engine.AndroidJavaObject) to the class registry, for scripts.
#include "engine/device/JavaBridge.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// Java classes and objects as scripts hold them: handles with nothing of their own.
void RegisterJavaBridge(ClassRegistry& registry) { registry.Class<JavaRef>("AndroidJavaObject", "Engine"); }

}  // namespace engine
