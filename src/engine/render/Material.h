#pragma once
// A material: a shader and the values of its properties (floats, vectors,
// colours, textures by name), and the render queue it draws in, the
// shader's unless set.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Object {
 public:
  explicit Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {}
  // A copy of another material: its shader, values and queue.
  Material(const Material& source);
  Material& operator=(const Material&) = delete;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  // Keeps the values; a queue taken from the shader follows the new one.
  void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }

  int renderQueue() const;
  // -1 goes back to the shader's queue.
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetVector(std::string_view name, Vector4 value);
  Vector4 GetVector(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  Color GetColor(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;

  // "_MainTex" and "_Color".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }

  // The uniforms to draw with on `device`: every value set here, and the
  // defaults of the shader's properties that are not. Names point into this
  // material and its shader.
  void AppendUniforms(GraphicsDevice& device, std::vector<Uniform>& out) const;

  std::string name;

 private:
  struct Value {
    std::string name;
    ShaderPropertyType type;
    float value[4] = {};
    std::shared_ptr<Texture> texture;
  };
  Value& Slot(std::string_view name, ShaderPropertyType type);
  const Value* FindValue(std::string_view name) const;
  // The four numbers of a float, vector or colour property: set, else the
  // shader's default, else zeros.
  Vector4 Numbers(std::string_view name) const;

  std::shared_ptr<Shader> shader_;
  int renderQueue_ = -1;
  std::vector<Value> values_;
};

}  // namespace engine
