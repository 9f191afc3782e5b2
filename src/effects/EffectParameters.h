#pragma once
// How an image effect declares its parameters: one table an effect
// (EffectTable<P>, beside its parameter struct P in ImageEffects.h), a row a
// parameter with the name scripts and content use, its member, its default
// and the shader properties it feeds. Everything else reads that table: the
// script description (and with it the content reader), the values of a new
// effect, the properties written every frame, and the property and uniform
// declarations of the effect's built-in shader.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "effects/ImageEffectBase.h"
#include "engine/core/RenderMath.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace Holmfast {

using EffectTexture = std::shared_ptr<engine::Texture>;

// A member M of the parameter struct P. A number, a colour or a texture feeds
// properties[0]; a vector feeds properties[0] as a vector, or four float
// properties, one a component. A parameter without a property (an enum, or
// any parameter with properties[0] empty) only feeds computed properties.
template <class P, class M>
struct Parameter {
  std::string_view name;
  M P::*member;
  M value;  // the default
  std::array<std::string_view, 4> properties;
  engine::DefaultTexture unset;  // textures: what the shader samples while none is set
};

template <class P, class M>
Parameter<P, M> Param(std::string_view name, M P::*member, std::type_identity_t<M> value,
                      std::array<std::string_view, 4> properties = {},
                      engine::DefaultTexture unset = engine::DefaultTexture::White) {
  return {name, member, std::move(value), properties, unset};
}

// A vector property computed from several parameters.
template <class P>
struct Computed {
  std::string_view property;
  engine::Vector4 (*value)(const P&);
};

// Specialised for each parameter struct P, with
//   name        the effect's script name (in Holmfast)
//   shader      its built-in shader
//   parameters  a std::tuple of Parameter<P, ...>, in the order scripts list them
//   computed    optionally, a std::array of Computed<P>
template <class P>
struct EffectTable;

template <class P>
P DefaultsOf() {
  P values{};
  std::apply([&](const auto&... p) { ((values.*p.member = p.value), ...); }, EffectTable<P>::parameters);
  return values;
}

namespace effect_detail {

template <class P, class M>
void Write(const Parameter<P, M>& p, const M& v, engine::Material& material) {
  const std::string_view name = p.properties[0];
  if (name.empty()) return;
  if constexpr (std::is_same_v<M, EffectTexture>) {
    // Unset, the shader's declared texture samples instead.
    if (v) material.SetTexture(name, v);
  } else if constexpr (std::is_same_v<M, engine::Color>) {
    material.SetColor(name, v);
  } else if constexpr (std::is_same_v<M, engine::Vector4>) {
    if (p.properties[1].empty()) return material.SetVector(name, v);
    const float components[] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i) material.SetFloat(p.properties[i], components[i]);
  } else if constexpr (std::is_arithmetic_v<M>) {
    // Materials hold numbers as floats; a shader rounds a whole number back.
    material.SetFloat(name, static_cast<float>(v));
  }
}

template <class P, class M>
void Declare(const Parameter<P, M>& p, std::vector<engine::ShaderProperty>& out) {
  using Type = engine::ShaderPropertyType;
  const std::string name(p.properties[0]);
  if (name.empty()) return;
  const M& v = p.value;
  if constexpr (std::is_same_v<M, EffectTexture>) {
    out.push_back({.name = name, .type = Type::Texture, .texture = p.unset});
  } else if constexpr (std::is_same_v<M, engine::Color>) {
    out.push_back({.name = name, .type = Type::Color, .value = {v.r, v.g, v.b, v.a}});
  } else if constexpr (std::is_same_v<M, engine::Vector4>) {
    if (p.properties[1].empty()) return out.push_back({.name = name, .type = Type::Vector, .value = {v.x, v.y, v.z, v.w}});
    const float components[] = {v.x, v.y, v.z, v.w};
    for (int i = 0; i < 4; ++i)
      out.push_back({.name = std::string(p.properties[i]), .type = Type::Float, .value = {components[i]}});
  } else if constexpr (std::is_arithmetic_v<M>) {
    out.push_back({.name = name, .type = Type::Float, .value = {static_cast<float>(v)}});
  }
}

}  // namespace effect_detail

// Sets every property of the effect's shader from `values`.
template <class P>
void WriteParameters(const P& values, engine::Material& material) {
  std::apply([&](const auto&... p) { (effect_detail::Write(p, values.*p.member, material), ...); },
             EffectTable<P>::parameters);
  if constexpr (requires { EffectTable<P>::computed; })
    for (const Computed<P>& c : EffectTable<P>::computed) material.SetVector(c.property, c.value(values));
}

// The properties the effect's shader declares, with what a new effect writes
// into them as their defaults.
template <class P>
std::vector<engine::ShaderProperty> ShaderPropertiesOf() {
  std::vector<engine::ShaderProperty> out;
  std::apply([&](const auto&... p) { (effect_detail::Declare(p, out), ...); }, EffectTable<P>::parameters);
  if constexpr (requires { EffectTable<P>::computed; }) {
    const P defaults = DefaultsOf<P>();
    for (const Computed<P>& c : EffectTable<P>::computed) {
      const engine::Vector4 v = c.value(defaults);
      out.push_back({.name = std::string(c.property), .type = engine::ShaderPropertyType::Vector, .value = {v.x, v.y, v.z, v.w}});
    }
  }
  return out;
}

// An image effect with the parameters P, as scripts and content see them.
template <class P>
class ImageEffect : public ImageEffectBase, public P {
 public:
  using Parameters = P;
  ImageEffect() : P(DefaultsOf<P>()) {}

 protected:
  const char* defaultShaderName() const override { return EffectTable<P>::shader; }
  void WriteProperties(engine::Material& material) override { WriteParameters<P>(*this, material); }
};

}  // namespace Holmfast
