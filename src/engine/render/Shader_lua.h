#pragma once
// Describes Shader to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterShader(ClassRegistry& registry);

}  // namespace engine
