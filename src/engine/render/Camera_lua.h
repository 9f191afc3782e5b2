#pragma once
// Describes Camera and CameraClearFlags to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterCamera(ClassRegistry& registry);

}  // namespace engine
