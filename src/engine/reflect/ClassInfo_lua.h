#pragma once
// Describes ClassInfo to the class registry: scripts see a host class's
// description as Engine.Type (what Util.GetType gives, and what
// GameObject:AddComponent and GetComponent take besides a class name).
namespace engine {
class ClassRegistry;

void RegisterClassInfo(ClassRegistry& registry);

}  // namespace engine
