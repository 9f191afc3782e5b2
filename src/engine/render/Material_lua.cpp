#include "engine/render/Material_lua.h"

#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Material.h"

namespace engine {

void RegisterMaterial(ClassRegistry& registry) {
  // Values, copied whenever they pass between script and host.
  auto& color = registry.Class<Color>("Color", "Engine");
  color.Constructor([](float r, float g, float b) { return Color{r, g, b, 1}; });
  color.Constructor([](float r, float g, float b, float a) { return Color{r, g, b, a}; });
  color.Field("r", &Color::r);
  color.Field("g", &Color::g);
  color.Field("b", &Color::b);
  color.Field("a", &Color::a);

  auto& vector = registry.Class<Vector4>("Vector4", "Engine");
  vector.Constructor([](float x, float y, float z, float w) { return Vector4{x, y, z, w}; });
  vector.Field("x", &Vector4::x);
  vector.Field("y", &Vector4::y);
  vector.Field("z", &Vector4::z);
  vector.Field("w", &Vector4::w);

  auto& m = registry.Class<Material>("Material", "Engine");
  m.Constructor([](const std::shared_ptr<Shader>& shader) { return std::make_shared<Material>(shader); });
  m.Constructor([](const Material& source) { return std::make_shared<Material>(source); });
  m.Field("name", &Material::name);
  m.Property("shader", &Material::shader, &Material::SetShader);
  m.Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue);
  m.Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture);
  m.Property("color", &Material::color, [](Material& material, Color c) { material.SetColor(c); });
  m.Method("HasProperty", [](const Material& material, const std::string& name) { return material.HasProperty(name); });
  m.Method("SetFloat", [](Material& material, const std::string& name, float v) { material.SetFloat(name, v); });
  m.Method("GetFloat", [](const Material& material, const std::string& name) { return material.GetFloat(name); });
  m.Method("SetColor", [](Material& material, const std::string& name, Color c) { material.SetColor(name, c); });
  m.Method("GetColor", [](const Material& material, const std::string& name) { return material.GetColor(name); });
  m.Method("SetVector", [](Material& material, const std::string& name, Vector4 v) { material.SetVector(name, v); });
  m.Method("GetVector", [](const Material& material, const std::string& name) { return material.GetVector(name); });
  m.Method("SetTexture", [](Material& material, const std::string& name, std::shared_ptr<Texture> texture) {
    material.SetTexture(name, std::move(texture));
  });
  m.Method("GetTexture", [](const Material& material, const std::string& name) { return material.GetTexture(name); });
}

}  // namespace engine
