#pragma once
// Describes the frame's Time to the class registry, for scripts.
namespace engine {
class ClassRegistry;

void RegisterTime(ClassRegistry& registry);

}  // namespace engine
