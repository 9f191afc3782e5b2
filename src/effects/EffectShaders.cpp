/*
 * Assembles GLSL source text for the built-in shaders and hands it to the shader registry. For an
 * image pass, the effect's parameter table supplies the property list, and that one list is turned
 * both into the directives at the top and into the uniform declarations, so the two agree by
 * construction. The hand-written fragment body then uses those names. The afterimage shader takes
 * another path: its header and uniforms are fixed text. A flag kept per client context makes later
 * calls return at once.
 */
#include "effects/EffectShaders.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "effects/ImageEffects.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace Holmfast {
namespace {

// What every full-screen pass shares: drawn over the whole image, no
// blending, no depth.
constexpr std::string_view kPassHeader = R"(// @queue Overlay
// @blend off
// @ztest off
// @zwrite off
// @property _MainTex texture white
// @property _EffectTime float 0
)";

// What every pass's fragment stage starts with, after the engine's textured vertex stage.
constexpr std::string_view kPassFragmentHead = R"(uniform sampler2D _MainTex;
uniform float _EffectTime;
in vec2 v_TexCoord;
out vec4 fragColor;
)";

// One built-in image pass before assembly. The name and the text are not copied, so they must
// outlive the table; string literals and the static name constants do.
struct Pass {
  const char* name;
  // Called at registration to fetch the effect's properties with their defaults.
  std::vector<engine::ShaderProperty> (*properties)();  // declared after the shared ones
  // Must not declare its own uniforms for the table's properties, since those declarations are
  // generated in front of it.
  std::string_view fragment;  // the fragment stage after the declarations
};

// An effect's pass: its properties are those of its parameter table.
template <class P>
constexpr Pass PassOf(std::string_view fragment) {
  // The function's address is stored, not its result, so the parameter table is first read when
  // RegisterDefaultShaders runs and not while kPasses is being set up.
  return {EffectTable<P>::shader, &ShaderPropertiesOf<P>, fragment};
}

// The names a fragment reads must match the property names in its effect's table in
// ImageEffects.h; renaming a property there without changing the text here leaves an undeclared
// identifier. The blur centres its taps on the pixel: with q = 4 they lie at -1.5, -0.5, 0.5 and
// 1.5 steps. The mosaic relies on integer division: with a size of 5, pixel 12 gives 12 / 5 * 5 =
// 10, so pixels 10 to 14 share one colour.
const Pass kPasses[] = {
    PassOf<DirectionalBlurParameters>(R"(// q taps spread evenly over q steps of (x, y) along the blur's direction.
void main() {
  int q = max(int(_Params.z + 0.5), 1);
  vec2 stepUv = _Params.xy;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < q; ++i)
    sum += texture(_MainTex, v_TexCoord + stepUv * (float(i) - float(q - 1) * 0.5));
  fragColor = sum / float(q);
}
)"),
    PassOf<OldMovieParameters>(R"(// A film look: the lens bends the image, sepia and contrast age it, the
// vignette darkens the rim, scratches and dust scroll over it.
void main() {
  vec2 c = v_TexCoord - 0.5;
  float r2 = dot(c, c);
  float bend = 1.0 + r2 * (_distortion + _cubicDistortion * sqrt(r2));
  vec2 uv = c * bend * _scale + 0.5;
  vec4 image = texture(_MainTex, uv);
  float lum = dot(image.rgb, vec3(0.299, 0.587, 0.114));
  vec3 sepia = clamp((vec3(lum) * _SepiaColor.rgb - 0.5) * (_Contrast / 3.0 + 0.5) + 0.5, 0.0, 1.0);
  float rim = smoothstep(0.2, 0.75, length(c));
  vec3 vignette = texture(_VignetteTex, v_TexCoord).rgb * (1.0 - rim * _VignetteAmount * 0.8);
  float t = _EffectTime * _RandomValue;
  vec2 scratchUv = v_TexCoord + vec2(_ScratchesXSpeed, _ScratchesYSpeed) * t * 0.01;
  vec2 dustUv = v_TexCoord + vec2(_dustXSpeed, _dustYSpeed) * t * 0.01;
  vec3 film = sepia * vignette + texture(_ScratchesTex, scratchUv).rgb - texture(_DustTex, dustUv).rgb;
  fragColor = vec4(mix(image.rgb, clamp(film, 0.0, 1.0), _EffectAmount), image.a);
}
)"),
    PassOf<OldMovieSParameters>(R"(// The lighter film look: a tinted monochrome with scratches and dust.
void main() {
  vec2 uv = (v_TexCoord - 0.5) * _scale + 0.5;
  vec4 image = texture(_MainTex, uv);
  float lum = dot(image.rgb, vec3(0.299, 0.587, 0.114));
  vec3 tinted = vec3(lum) * _SepiaColor.rgb * 2.0;
  vec2 scratchUv = v_TexCoord + vec2(_ScratchesXSpeed, _ScratchesYSpeed) * _EffectTime * 0.01;
  vec2 dustUv = v_TexCoord + vec2(_dustXSpeed, _dustYSpeed) * _EffectTime * 0.01;
  vec3 film = tinted + texture(_ScratchesTex, scratchUv).rgb - texture(_DustTex, dustUv).rgb;
  fragColor = vec4(clamp(film, 0.0, 1.0), image.a);
}
)"),
    PassOf<RainParameters>(R"(// Rain on the lens: two drop layers (their red and green as a refraction
// offset around mid-gray) bend the image, a quarter of the rain's colour
// hazes it, and thin streaks fall in columns picked at random.
void main() {
  vec2 uv1 = v_TexCoord * _scale + vec2(_dustXSpeed, _dustYSpeed) * _EffectTime * 0.1;
  vec2 uv2 = v_TexCoord * _scale + vec2(_ScratchesXSpeed, _ScratchesYSpeed) * _EffectTime * 0.1;
  vec2 bend = (texture(_RainTex1, uv1).rg - 0.5) + (texture(_RainTex2, uv2).rg - 0.5);
  vec4 image = texture(_MainTex, v_TexCoord + bend * 0.05);
  float column = floor(v_TexCoord.x * float(textureSize(_MainTex, 0).x) / 2.0);
  float lit = step(0.85, fract(sin(column * 12.9898) * 43758.5453));
  float fall = fract(v_TexCoord.y * _scale + _EffectTime * _dustYSpeed * (0.5 + fract(column * 0.37)));
  float streak = lit * smoothstep(0.7, 1.0, fall) * 0.35;
  fragColor = vec4(clamp(mix(image.rgb, _Color.rgb, 0.25) + streak, 0.0, 1.0), image.a);
}
)"),
    PassOf<MosaicParameters>(R"(// Blocks of _MosaicSize by _MosaicSize pixels, counted from the lower left,
// each the colour of its lower-left pixel.
void main() {
  int size = max(int(_MosaicSize + 0.5), 1);
  ivec2 extent = textureSize(_MainTex, 0);
  ivec2 pixel = min(ivec2(v_TexCoord * vec2(extent)), extent - 1);
  fragColor = texelFetch(_MainTex, (pixel / size) * size, 0);
}
)"),
    PassOf<SimpleNoiseParameters>(R"(// Grain: the noise texture scrolling by (xSp, ySp) a second, times a
// per-pixel flicker, added around zero with the strength noiseTex_S.
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  vec4 image = texture(_MainTex, v_TexCoord);
  vec2 scroll = v_TexCoord + vec2(xSp, ySp) * _EffectTime;
  vec2 pixel = floor(v_TexCoord * vec2(textureSize(_MainTex, 0)));
  float grain = texture(noiseTex, scroll).r * Hash(pixel + floor(_EffectTime * 30.0));
  fragColor = vec4(clamp(image.rgb + (grain - 0.5) * 2.0 * noiseTex_S, 0.0, 1.0), image.a);
}
)"),
    PassOf<ScreenDistortionCosParameters>(R"(// Waves: rows shift sideways by a cosine of their height (_DistortionFreq
// waves over the screen, phase cycle plus time), 1/power of the width at
// most, and the noise texture roughens them.
void main() {
  float wave = cos((v_TexCoord.y * _DistortionFreq + cycle + _EffectTime) * 6.2831853);
  vec2 noise = texture(_NoiseTex2, v_TexCoord).rg - 0.5;
  vec2 offset = vec2(wave, 0.0) / max(power, 1.0) + noise / max(power, 1.0);
  fragColor = texture(_MainTex, v_TexCoord + offset);
}
)"),
    PassOf<WhiteBlackParameters>(R"(// Black and white about the lightness _AvgLit: a hard threshold, softened
// over +-_Power; _Percent of the original colour shows through.
void main() {
  vec4 image = texture(_MainTex, v_TexCoord);
  float lum = dot(image.rgb, vec3(0.299, 0.587, 0.114));
  float white = _Power > 0.0 ? smoothstep(_AvgLit - _Power, _AvgLit + _Power, lum) : step(_AvgLit, lum);
  fragColor = vec4(mix(vec3(white), image.rgb, clamp(_Percent, 0.0, 1.0)), image.a);
}
)"),
    PassOf<BloomParameters>(R"(// What is brighter than _Threshold glows: the excess over it, gathered from
// a 5x5 neighbourhood _Spread pixels apart, is added to the image.
void main() {
  vec4 image = texture(_MainTex, v_TexCoord);
  vec2 texel = _Spread / vec2(textureSize(_MainTex, 0));
  vec3 glow = vec3(0.0);
  for (int y = -2; y <= 2; ++y)
    for (int x = -2; x <= 2; ++x) {
      vec3 c = texture(_MainTex, v_TexCoord + vec2(x, y) * texel).rgb;
      float weight = (3.0 - abs(float(x)) * 0.5) * (3.0 - abs(float(y)) * 0.5);
      glow += max(c - vec3(_Threshold), 0.0) * weight;
    }
  fragColor = vec4(image.rgb + glow * (_Intensity / 49.0), image.a);
}
)"),
};

// The afterimage: the mesh in one translucent colour, drawn after the scene.
constexpr std::string_view kShadowHeader = R"(// @shader TRQ/Shadow
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
// @property _Color color 0 0 1 1
)";
// The texture contributes its alpha alone, so cut-out parts of the mesh stay see-through while the
// rest takes the flat colour: _Color.a of 0.5 over a texel alpha of 0.5 gives 0.25. The uniforms
// are written by hand here and have to match the @property lines of kShadowHeader.
constexpr std::string_view kShadowFragment = R"(uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_TexCoord;
out vec4 fragColor;
void main() {
  fragColor = vec4(_Color.rgb, _Color.a * texture(_MainTex, v_TexCoord).a);
}
)";

// The directive of a property, and its uniform declaration. Numbers are
// written in their shortest form that reads back the same.
std::string Directive(const engine::ShaderProperty& p) {
  using Type = engine::ShaderPropertyType;
  // A float uses the first of the four value slots: _AvgLit at 0.5 becomes "// @property _AvgLit
  // float 0.5".
  if (p.type == Type::Float) return fmt::format("// @property {} float {}\n", p.name, p.value[0]);
  if (p.type == Type::Texture) {
    const char* unset = p.texture == engine::DefaultTexture::White   ? "white"
                        : p.texture == engine::DefaultTexture::Black ? "black"
                                                                     : "gray";
    return fmt::format("// @property {} texture {}\n", p.name, unset);
  }
  // Vectors and colours share this form with four numbers and differ in the type word alone.
  return fmt::format("// @property {} {} {} {} {} {}\n", p.name, p.type == Type::Vector ? "vector" : "color",
                     p.value[0], p.value[1], p.value[2], p.value[3]);
}
// Declares the same property for GLSL. Colours and vectors both become vec4, so the distinction
// made in the directive is gone by the time the fragment reads them.
std::string Uniform(const engine::ShaderProperty& p) {
  using Type = engine::ShaderPropertyType;
  const char* type = p.type == Type::Float ? "float" : p.type == Type::Texture ? "sampler2D" : "vec4";
  return fmt::format("uniform {} {};\n", type, p.name);
}

// Whether the client's shader registry has the effects' shaders.
struct DefaultShadersAdded {
  // Kept in the client context and not in a static, so that clients with separate registries each
  // get the shaders.
  bool done = false;
};

// The lookup goes by the name argument, while the source carries its own @shader line, so the two
// must agree. The passes write both from Pass::name; the shadow shader repeats "TRQ/Shadow" in its
// header, which has to be changed together with kShadowShader.
void AddIfMissing(std::string_view name, const std::string& source) {
  auto& registry = engine::ShaderRegistry::Instance();
  // A shader already registered under the name is kept and the built-in source is dropped.
  if (registry.Find(name)) return;
  std::string error;
  // A source that is refused is logged and skipped, so the remaining shaders are still added.
  if (!registry.AddSource(source, "effects", error)) engine::Log::Error(error);
}

}  // namespace

// Must run before a default shader is looked up by name, as ImageEffectBase::material() does.
void RegisterDefaultShaders() {
  // Bound by reference, so that setting it below changes the client's stored flag and not a local
  // copy.
  bool& done = engine::ClientContext::Current().Get<DefaultShadersAdded>().done;
  if (done) return;
  // Set before the work and whatever its outcome: a shader that fails is reported once and not
  // tried again by later calls.
  done = true;
  for (const Pass& pass : kPasses) {
    // Fetched once and used by both loops below, which keeps directives and uniforms in step.
    const std::vector<engine::ShaderProperty> properties = pass.properties();
    // The order of the pieces matters: name, shared directives, the effect's own directives,
    // vertex stage, fragment head, uniforms, body. GLSL needs a uniform declared before the code
    // that uses it, so the body comes last.
    std::string source = "// @shader ";
    source.append(pass.name).append("\n").append(kPassHeader);
    for (const auto& p : properties) source.append(Directive(p));
    source.append(engine::kTexturedVertexStage).append(kPassFragmentHead);
    for (const auto& p : properties) source.append(Uniform(p));
    AddIfMissing(pass.name, source.append(pass.fragment));
  }
  // Not an entry of kPasses because it draws a mesh in the scene: it needs alpha blending and the
  // Transparent queue, where kPassHeader sets Overlay without blending.
  AddIfMissing(kShadowShader,
               std::string(kShadowHeader).append(engine::kTexturedVertexStage).append(kShadowFragment));
}

}  // namespace Holmfast
