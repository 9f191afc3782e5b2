#pragma once
// Describes Vector3 and Quaternion to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterMath(ClassRegistry& registry);

}  // namespace engine
