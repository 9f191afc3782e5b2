// Describes Material to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Material.h"

namespace engine {

// Fills in one class entry, wrapping most calls in lambdas with plain parameter lists. Properties
// pair a getter with a setter, so a script's assignment runs the same code as a C++ call, while
// name is read and written directly as a field.
void RegisterMaterial(ClassRegistry& registry) {
  auto& m = registry.Class<Material>("Material", "Engine");
  m.Constructor([](const std::shared_ptr<Shader>& shader) { return std::make_shared<Material>(shader); });
  // Takes an existing material and builds a new one through the copy constructor, so a script gets
  // a separate object to change.
  m.Constructor([](const Material& source) { return std::make_shared<Material>(source); });
  m.Field("name", &Material::name);
  m.Property("shader", &Material::shader, &Material::SetShader);
  m.Property("renderQueue", &Material::renderQueue, &Material::SetRenderQueue);
  m.Property("mainTexture", &Material::mainTexture, &Material::SetMainTexture);
  // SetColor has a form with a property name and one without. The lambda settles on the short form
  // here; the method of the same name below uses the long one.
  m.Property("color", &Material::color, [](Material& material, Color c) { material.SetColor(c); });
  m.Method("HasProperty", [](const Material& material, const std::string& name) { return material.HasProperty(name); });
  m.Method("SetFloat", [](Material& material, const std::string& name, float v) { material.SetFloat(name, v); });
  m.Method("GetFloat", [](const Material& material, const std::string& name) { return material.GetFloat(name); });
  m.Method("SetColor", [](Material& material, const std::string& name, Color c) { material.SetColor(name, c); });
  m.Method("GetColor", [](const Material& material, const std::string& name) { return material.GetColor(name); });
  m.Method("SetVector", [](Material& material, const std::string& name, Vector4 v) { material.SetVector(name, v); });
  m.Method("GetVector", [](const Material& material, const std::string& name) { return material.GetVector(name); });
  // The pointer arrives by value and is moved on, which saves a second change of the reference
  // count.
  m.Method("SetTexture", [](Material& material, const std::string& name, std::shared_ptr<Texture> texture) {
    material.SetTexture(name, std::move(texture));
  });
  m.Method("GetTexture", [](const Material& material, const std::string& name) { return material.GetTexture(name); });
}

}  // namespace engine
