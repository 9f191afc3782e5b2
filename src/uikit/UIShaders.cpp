#include "uikit/UIShaders.h"

#include <string>

#include "engine/core/Log.h"

namespace uikit {
namespace {

// v_Clip runs from -1 to 1 across the clip region (in the panel's space,
// which is what the vertices are in); _ClipRange is its centre and the
// inverse of its half size, _ClipArgs the steepness of the fade.
// The vertex stage both clip shaders share.
constexpr std::string_view kClipVertex = R"(// @vertex
in vec3 a_Position;
in vec2 a_TexCoord;
in vec4 a_Color;
uniform mat4 u_MatrixMVP;
uniform vec4 _ClipRange;
out vec2 v_TexCoord;
out vec4 v_Color;
out vec2 v_Clip;
void main() {
  v_TexCoord = a_TexCoord;
  v_Color = a_Color;
  v_Clip = (a_Position.xy - _ClipRange.xy) * _ClipRange.zw;
  gl_Position = u_MatrixMVP * vec4(a_Position, 1.0);
}
// @fragment
)";

std::string Source() {
  std::string source(R"(
// @shader Unlit/Transparent Colored (SoftClip)
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
// @property _ClipRange vector 0 0 1 1
// @property _ClipArgs vector 1000 1000 0 0
)");
  source.append(kClipVertex).append(R"(uniform sampler2D _MainTex;
uniform vec4 _ClipArgs;
in vec2 v_TexCoord;
in vec4 v_Color;
in vec2 v_Clip;
out vec4 fragColor;
void main() {
  vec2 fade = (vec2(1.0) - abs(v_Clip)) * _ClipArgs.xy;
  fragColor = texture(_MainTex, v_TexCoord) * v_Color;
  fragColor.a *= clamp(min(fade.x, fade.y), 0.0, 1.0);
}

// @shader Unlit/Transparent Colored (TextureClip)
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
// @property _ClipTex texture white
// @property _ClipRange vector 0 0 1 1
// @property _ClipArgs vector 1000 1000 0 0
)");
  source.append(kClipVertex).append(R"(uniform sampler2D _MainTex;
uniform sampler2D _ClipTex;
uniform vec4 _ClipArgs;
in vec2 v_TexCoord;
in vec4 v_Color;
in vec2 v_Clip;
out vec4 fragColor;
void main() {
  vec2 fade = (vec2(1.0) - abs(v_Clip)) * _ClipArgs.xy;
  fragColor = texture(_MainTex, v_TexCoord) * v_Color;
  fragColor.a *= clamp(min(fade.x, fade.y), 0.0, 1.0) * texture(_ClipTex, v_Clip * 0.5 + 0.5).a;
}
)");
  return source;
}

constexpr std::string_view kColored = "Unlit/Transparent Colored";

}  // namespace

void RegisterUIShaders() {
  auto& registry = engine::ShaderRegistry::Instance();
  if (registry.Find(std::string(kColored) + " (SoftClip)")) return;
  std::string error;
  if (!registry.AddSource(Source(), "uikit/UIShaders.cpp", error)) engine::Log::Error(error);
}

std::shared_ptr<engine::Shader> ClippingShader(const std::shared_ptr<engine::Shader>& base, bool textureMask) {
  const char* suffix = textureMask ? " (TextureClip)" : " (SoftClip)";
  if (base)
    if (auto shader = engine::Shader::Find(base->name() + suffix)) return shader;
  return engine::Shader::Find(std::string(kColored) + suffix);
}

bool UIShaderChoice::SetType(int type) {
  if (type == type_) return false;
  type_ = type;
  return true;
}

void UIShaderChoice::LookUp() const {
  if (!normal_) normal_ = engine::Shader::Find("Unlit/Transparent Colored");
  if (!gray_) gray_ = engine::Shader::Find("Unlit/Transparent Gray");
}

std::shared_ptr<engine::Shader> UIShaderChoice::current() const {
  LookUp();
  return type_ == 0 ? normal_ : type_ == 1 ? gray_ : nullptr;
}

bool UIShaderChoice::Assign(std::shared_ptr<engine::Shader> shader) {
  std::shared_ptr<engine::Shader>* slot = type_ == 0 ? &normal_ : type_ == 1 ? &gray_ : nullptr;
  if (!slot || *slot == shader) return false;
  *slot = std::move(shader);
  return true;
}

}  // namespace uikit
