#pragma once
// A shader: GLSL bodies for the vertex and fragment stages, the properties
// a material gives it (with their defaults), the render queue it draws in
// and its blend and depth state. Shaders are written in one text format
// (docs/rendering.md); a file may hold several. The program is compiled per
// device on first use.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/Object.h"
#include "engine/render/GraphicsDevice.h"

namespace engine {

enum class ShaderPropertyType : std::uint8_t { Float, Vector, Color, Texture };

// The texture a texture property samples while a material sets none.
enum class DefaultTexture : std::uint8_t { White, Black, Gray };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  float value[4] = {};
  DefaultTexture texture = DefaultTexture::White;
};

// The usual queues: lower draws first.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
// Queues above this are transparent: drawn back to front.
inline constexpr int GeometryLast = 2500;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

// The vertex stages of the built-in shaders, for shader sources written in
// code: from "// @vertex" to "// @fragment", the fragment body to follow.
// The colored stage passes v_TexCoord and v_Color, the textured one v_TexCoord.
extern const std::string_view kColoredVertexStage;
extern const std::string_view kTexturedVertexStage;

class Shader : public Object {
 public:
  // Parses every shader of a source text; nothing, with `error` naming
  // `origin` and the line, when the text is not in the format.
  static std::vector<std::shared_ptr<Shader>> Parse(std::string_view text, std::string_view origin, std::string& error);
  // A shader of the registry by name, or nullptr.
  static std::shared_ptr<Shader> Find(std::string_view name);

  const std::string& name() const { return name_; }
  int renderQueue() const { return renderQueue_; }
  const DrawState& state() const { return state_; }
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const ShaderProperty* FindProperty(std::string_view name) const;
  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }

  // The program on `device`, compiled on first use; 0 when it does not
  // compile (logged once per device).
  ProgramId Program(GraphicsDevice& device);

 private:
  std::string name_;
  int renderQueue_ = RenderQueue::Geometry;
  DrawState state_;
  std::vector<ShaderProperty> properties_;
  std::string vertex_, fragment_;
  DeviceResource program_{ResourceKind::Program};
  std::weak_ptr<GraphicsDevice> failedOn_;
};

// Shaders by name: the built-in ones, and those of the game's shader assets;
// one registry per client (Instance() is the current client's).
class ShaderRegistry {
 public:
  ShaderRegistry();
  static ShaderRegistry& Instance();

  // A later shader of the same name replaces the earlier one.
  void Add(std::shared_ptr<Shader> shader);
  // Adds every shader of a source text; false (with `error`) adds none.
  bool AddSource(std::string_view text, std::string_view origin, std::string& error);
  std::shared_ptr<Shader> Find(std::string_view name) const;

 private:
  std::vector<std::shared_ptr<Shader>> shaders_;
};

}  // namespace engine
