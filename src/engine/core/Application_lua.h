#pragma once
// Describes Application and Screen to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterApplication(ClassRegistry& registry);

}  // namespace engine
