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

enum class Clip { None, Soft, Texture };

// A UI shader, or one of its clipping variants: `colour` is what it draws
// at a fragment of texture times vertex colour `c` (and of the texture `t`
// and the vertex colour), before a clip's fade.
std::string UIShader(std::string_view name, Clip clip, std::string_view colour) {
  std::string source = std::string("\n// @shader ").append(name);
  source.append(clip == Clip::Soft ? " (SoftClip)" : clip == Clip::Texture ? " (TextureClip)" : "");
  source.append(R"(
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
)");
  if (clip == Clip::Texture) source.append("// @property _ClipTex texture white\n");
  source.append(R"(// @property _ClipRange vector 0 0 1 1
// @property _ClipArgs vector 1000 1000 0 0
)");
  source.append(kClipVertex).append("uniform sampler2D _MainTex;\n");
  if (clip == Clip::Texture) source.append("uniform sampler2D _ClipTex;\n");
  source.append(R"(uniform vec4 _ClipArgs;
in vec2 v_TexCoord;
in vec4 v_Color;
in vec2 v_Clip;
out vec4 fragColor;
void main() {
  vec2 fade = (vec2(1.0) - abs(v_Clip)) * _ClipArgs.xy;
  vec4 t = texture(_MainTex, v_TexCoord);
  vec4 c = t * v_Color;
  fragColor = )").append(colour).append(";\n");
  if (clip != Clip::None) source.append("  fragColor.a *= clamp(min(fade.x, fade.y), 0.0, 1.0)");
  if (clip == Clip::Texture) source.append(" * texture(_ClipTex, v_Clip * 0.5 + 0.5).a");
  source.append(clip != Clip::None ? ";\n}\n" : "}\n");
  return source;
}

// The clipping variants of the normal and the gray UI shader (a gray widget
// in a clipped panel stays gray), and the label's shader with its own.
std::string Source() {
  constexpr std::string_view kGrayOf = "vec4(vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114))), c.a)";
  // The printer marks an expression's picture by its vertex colour: the
  // picture draws in the font texture's own colours, the text tinted.
  constexpr std::string_view kTextOf =
      "all(lessThan(abs(v_Color - vec4(0.2, 0.4, 0.6, 0.8)), vec4(0.002))) ? t : c";
  std::string source;
  for (Clip clip : {Clip::Soft, Clip::Texture}) {
    source += UIShader("Unlit/Transparent Colored", clip, "c");
    source += UIShader("Unlit/Transparent Gray", clip, kGrayOf);
  }
  for (Clip clip : {Clip::None, Clip::Soft, Clip::Texture}) source += UIShader(kTextShaderName, clip, kTextOf);
  return source;
}

constexpr std::string_view kColored = "Unlit/Transparent Colored";

}  // namespace

void RegisterUIShaders() {
  auto& registry = engine::ShaderRegistry::Instance();
  // One name stands for both shaders, since they are added from a single source.
  if (registry.Find(std::string(kColored) + " (SoftClip)")) return;
  std::string error;
  if (!registry.AddSource(Source(), "uikit/UIShaders.cpp", error)) engine::Log::Error(error);
}

std::shared_ptr<engine::Shader> ClippingShader(const std::shared_ptr<engine::Shader>& base, bool textureMask) {
  const char* suffix = textureMask ? " (TextureClip)" : " (SoftClip)";
  // A base without a clipping form of its own, or no base at all, falls through to the Colored
  // one, so the widget is still clipped but drawn by that shader.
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
  // Only empty slots are looked up, so a shader set through Assign stays, and a name that was not
  // found is tried again at the next call.
  if (!normal_) normal_ = engine::Shader::Find("Unlit/Transparent Colored");
  if (!gray_) gray_ = engine::Shader::Find("Unlit/Transparent Gray");
}

std::shared_ptr<engine::Shader> UIShaderChoice::current() const {
  LookUp();
  return type_ == 0 ? normal_ : type_ == 1 ? gray_ : nullptr;
}

bool UIShaderChoice::Assign(std::shared_ptr<engine::Shader> shader) {
  std::shared_ptr<engine::Shader>* slot = type_ == 0 ? &normal_ : type_ == 1 ? &gray_ : nullptr;
  // Compares with the slot as it stands, without a lookup first: before the first current() call
  // the slot is empty, so even assigning the default shader returns true. Assigning null empties
  // the slot, and the next lookup refills it by name.
  if (!slot || *slot == shader) return false;
  *slot = std::move(shader);
  return true;
}

}  // namespace uikit
