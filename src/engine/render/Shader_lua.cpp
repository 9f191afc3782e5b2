// Describes Shader to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Shader.h"

namespace engine {

void RegisterShader(ClassRegistry& registry) {
  auto& s = registry.Class<Shader>("Shader", "Engine");
  // nil for a name no shader has.
  s.Static("Find", [](const std::string& name) { return Shader::Find(name); });
  s.Property("name", &Shader::name);
  s.Property("renderQueue", &Shader::renderQueue);
}

}  // namespace engine
