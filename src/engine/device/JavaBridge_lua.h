#pragma once
// Describes the Java objects of the bridge (Engine.AndroidJavaObject) to the class registry, for scripts.
namespace engine {
class ClassRegistry;

void RegisterJavaBridge(ClassRegistry& registry);

}  // namespace engine
