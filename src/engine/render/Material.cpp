/*
 * Stores a material's property values by name and turns them into uniforms for a draw. Setters
 * find or add an entry through Slot, and number getters look there first and then at the shader's
 * defaults. AppendUniforms follows the same precedence, so a value set here hides the shader's
 * default even when the shader is replaced.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// 1x1 textures that texture properties sample while a material sets none.
Texture2D& DefaultTextureOf(DefaultTexture which) {
  // Made on first use and shared by all materials for the life of the process.
  static auto white = std::make_shared<Texture2D>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255});
  static auto black = std::make_shared<Texture2D>(1, 1, std::vector<std::uint8_t>{0, 0, 0, 255});
  static auto gray = std::make_shared<Texture2D>(1, 1, std::vector<std::uint8_t>{128, 128, 128, 255});
  switch (which) {
    case DefaultTexture::Black: return *black;
    case DefaultTexture::Gray: return *gray;
    case DefaultTexture::White: break;
  }
  return *white;
}

}  // namespace

// The base is built afresh instead of copied. Values are copied, so setting one later affects one
// material only, but the shader and the textures they point to are shared.
Material::Material(const Material& source)
    : Object(), name(source.name), shader_(source.shader_), renderQueue_(source.renderQueue_), values_(source.values_) {}

int Material::renderQueue() const {
  // Any negative number counts as unset, not just -1; without a shader the queue is then Geometry.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : RenderQueue::Geometry;
}

bool Material::HasProperty(std::string_view name) const {
  // True as well for a value set here that the shader doesn't declare.
  return FindValue(name) || (shader_ && shader_->FindProperty(name));
}

// Keeps one entry per name. An existing entry changes type but keeps its other contents: after
// SetVector to (1, 2, 3, 4), SetFloat to 9 leaves (9, 2, 3, 4). The reference holds until the next
// new name, which may move the entries.
Material::Value& Material::Slot(std::string_view name, ShaderPropertyType type) {
  for (Value& v : values_)
    if (v.name == name) {
      v.type = type;
      return v;
    }
  values_.push_back({std::string(name), type, {}, nullptr});
  return values_.back();
}

const Material::Value* Material::FindValue(std::string_view name) const {
  for (const Value& v : values_)
    if (v.name == name) return &v;
  return nullptr;
}

Vector4 Material::Numbers(std::string_view name) const {
  const float* values = nullptr;
  // A set value wins whatever its type; the shader is asked only when the name has no entry.
  if (const Value* v = FindValue(name)) values = v->value;
  else if (const ShaderProperty* p = shader_ ? shader_->FindProperty(name) : nullptr) values = p->value;
  if (!values) return {};
  return {values[0], values[1], values[2], values[3]};
}

void Material::SetFloat(std::string_view name, float value) {
  Value& v = Slot(name, ShaderPropertyType::Float);
  v.value[0] = value;
}
float Material::GetFloat(std::string_view name) const { return Numbers(name).x; }

void Material::SetVector(std::string_view name, Vector4 value) {
  Value& v = Slot(name, ShaderPropertyType::Vector);
  const float numbers[4] = {value.x, value.y, value.z, value.w};
  std::memcpy(v.value, numbers, sizeof numbers);
}
Vector4 Material::GetVector(std::string_view name) const { return Numbers(name); }

void Material::SetColor(std::string_view name, Color value) {
  Value& v = Slot(name, ShaderPropertyType::Color);
  const float numbers[4] = {value.r, value.g, value.b, value.a};
  std::memcpy(v.value, numbers, sizeof numbers);
}
Color Material::GetColor(std::string_view name) const {
  Vector4 n = Numbers(name);
  return {n.x, n.y, n.z, n.w};
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  Slot(name, ShaderPropertyType::Texture).texture = std::move(texture);
}
std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  // Looks at set values only: a null result can mean that a default texture is drawn in its place.
  const Value* v = FindValue(name);
  return v ? v->texture : nullptr;
}

void Material::AppendUniforms(GraphicsDevice& device, std::vector<Uniform>& out) const {
  auto append = [&](std::string_view name, ShaderPropertyType type, const float* value, TextureId texture) {
    Uniform& u = out.emplace_back();
    // A view, not a copy, so the uniforms have to be used before the material's entries or its
    // shader change.
    u.name = name;
    switch (type) {
      case ShaderPropertyType::Float:
        u.type = UniformType::Float;
        // The other numbers stay at the zeros a Uniform starts with.
        u.values[0] = value[0];
        break;
      case ShaderPropertyType::Vector:
      case ShaderPropertyType::Color:
        u.type = UniformType::Vector4;
        std::memcpy(u.values, value, 4 * sizeof(float));
        break;
      case ShaderPropertyType::Texture:
        u.type = UniformType::Texture;
        u.texture = texture;
        break;
    }
  };
  for (const Value& v : values_) {
    TextureId texture = 0;
    if (v.type == ShaderPropertyType::Texture) {
      // A texture set to null still has an entry, so the default the shader declares for it is
      // looked up here; a name the shader lacks gets white.
      const ShaderProperty* p = shader_ ? shader_->FindProperty(v.name) : nullptr;
      texture = v.texture ? v.texture->DeviceTexture(device)
                          : DefaultTextureOf(p ? p->texture : DefaultTexture::White).DeviceTexture(device);
    }
    append(v.name, v.type, v.value, texture);
  }
  if (!shader_) return;
  for (const ShaderProperty& p : shader_->properties()) {
    // Already appended above; adding the default too would put the name in twice. If the shader
    // declares "_Color" and "_MainTex" and only "_Color" is set, out gets the set colour first,
    // then the default texture.
    if (FindValue(p.name)) continue;
    TextureId texture = p.type == ShaderPropertyType::Texture ? DefaultTextureOf(p.texture).DeviceTexture(device) : 0;
    append(p.name, p.type, p.value, texture);
  }
}

}  // namespace engine
