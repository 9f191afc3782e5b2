#include "effects/EffectShaders.h"

#include <string>
#include <string_view>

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

struct Pass {
  const char* name;
  std::string_view properties;  // directives after the shared header
  std::string_view fragment;    // the fragment stage after the shared declarations
};

constexpr Pass kPasses[] = {
    {kDirectionalBlurShader, R"(// @property _Params vector 0 0.0125 4 0
)",
     R"(uniform vec4 _Params;
// q taps spread evenly over q steps of (x, y) along the blur's direction.
void main() {
  int q = max(int(_Params.z + 0.5), 1);
  vec2 stepUv = _Params.xy;
  vec4 sum = vec4(0.0);
  for (int i = 0; i < q; ++i)
    sum += texture(_MainTex, v_TexCoord + stepUv * (float(i) - float(q - 1) * 0.5));
  fragColor = sum / float(q);
}
)"},
    {kOldMovieShader, R"(// @property _VignetteTex texture white
// @property _ScratchesTex texture black
// @property _DustTex texture black
// @property _SepiaColor color 1 1 1 1
// @property _EffectAmount float 1
// @property _VignetteAmount float 1
// @property _ScratchesXSpeed float 10
// @property _ScratchesYSpeed float 10
// @property _dustXSpeed float 10
// @property _dustYSpeed float 10
// @property _RandomValue float 1
// @property _Contrast float 3
// @property _distortion float 0.2
// @property _cubicDistortion float 0.6
// @property _scale float 0.8
)",
     R"(uniform sampler2D _VignetteTex;
uniform sampler2D _ScratchesTex;
uniform sampler2D _DustTex;
uniform vec4 _SepiaColor;
uniform float _EffectAmount;
uniform float _VignetteAmount;
uniform float _ScratchesXSpeed;
uniform float _ScratchesYSpeed;
uniform float _dustXSpeed;
uniform float _dustYSpeed;
uniform float _RandomValue;
uniform float _Contrast;
uniform float _distortion;
uniform float _cubicDistortion;
uniform float _scale;
// A film look: the lens bends the image, sepia and contrast age it, the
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
)"},
    {kOldMovieSShader, R"(// @property _ScratchesTex texture black
// @property _DustTex texture black
// @property _SepiaColor color 0.5 0.5 0.5 1
// @property _ScratchesXSpeed float 10
// @property _ScratchesYSpeed float 10
// @property _dustXSpeed float 10
// @property _dustYSpeed float 10
// @property _scale float 1
)",
     R"(uniform sampler2D _ScratchesTex;
uniform sampler2D _DustTex;
uniform vec4 _SepiaColor;
uniform float _ScratchesXSpeed;
uniform float _ScratchesYSpeed;
uniform float _dustXSpeed;
uniform float _dustYSpeed;
uniform float _scale;
// The lighter film look: a tinted monochrome with scratches and dust.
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
)"},
    {kRainShader, R"(// @property _RainTex1 texture gray
// @property _RainTex2 texture gray
// @property _Color color 0.5 0.5 0.5 1
// @property _dustXSpeed float 0.34
// @property _dustYSpeed float 2.08
// @property _ScratchesXSpeed float 0
// @property _ScratchesYSpeed float 0
// @property _scale float 1.5
)",
     R"(uniform sampler2D _RainTex1;
uniform sampler2D _RainTex2;
uniform vec4 _Color;
uniform float _dustXSpeed;
uniform float _dustYSpeed;
uniform float _ScratchesXSpeed;
uniform float _ScratchesYSpeed;
uniform float _scale;
// Rain on the lens: two drop layers (their red and green as a refraction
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
)"},
    {kMosaicShader, R"(// @property _MosaicSize float 5
)",
     R"(uniform float _MosaicSize;
// Blocks of _MosaicSize by _MosaicSize pixels, counted from the lower left,
// each the colour of its lower-left pixel.
void main() {
  int size = max(int(_MosaicSize + 0.5), 1);
  ivec2 extent = textureSize(_MainTex, 0);
  ivec2 pixel = min(ivec2(v_TexCoord * vec2(extent)), extent - 1);
  fragColor = texelFetch(_MainTex, (pixel / size) * size, 0);
}
)"},
    {kSimpleNoiseShader, R"(// @property noiseTex texture white
// @property xSp float 0.01
// @property ySp float 0.01
// @property noiseTex_S float 0.1
)",
     R"(uniform sampler2D noiseTex;
uniform float xSp;
uniform float ySp;
uniform float noiseTex_S;
// Grain: the noise texture scrolling by (xSp, ySp) a second, times a
// per-pixel flicker, added around zero with the strength noiseTex_S.
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
  vec4 image = texture(_MainTex, v_TexCoord);
  vec2 scroll = v_TexCoord + vec2(xSp, ySp) * _EffectTime;
  vec2 pixel = floor(v_TexCoord * vec2(textureSize(_MainTex, 0)));
  float grain = texture(noiseTex, scroll).r * Hash(pixel + floor(_EffectTime * 30.0));
  fragColor = vec4(clamp(image.rgb + (grain - 0.5) * 2.0 * noiseTex_S, 0.0, 1.0), image.a);
}
)"},
    {kScreenDistortionCosShader, R"(// @property _NoiseTex2 texture gray
// @property _DistortionFreq float 2
// @property power float 100
// @property cycle float 0
)",
     R"(uniform sampler2D _NoiseTex2;
uniform float _DistortionFreq;
uniform float power;
uniform float cycle;
// Waves: rows shift sideways by a cosine of their height (_DistortionFreq
// waves over the screen, phase cycle plus time), 1/power of the width at
// most, and the noise texture roughens them.
void main() {
  float wave = cos((v_TexCoord.y * _DistortionFreq + cycle + _EffectTime) * 6.2831853);
  vec2 noise = texture(_NoiseTex2, v_TexCoord).rg - 0.5;
  vec2 offset = vec2(wave, 0.0) / max(power, 1.0) + noise / max(power, 1.0);
  fragColor = texture(_MainTex, v_TexCoord + offset);
}
)"},
    {kWhiteBlackShader, R"(// @property _Power float 0
// @property _AvgLit float 0.5
// @property _Percent float 0
)",
     R"(uniform float _Power;
uniform float _AvgLit;
uniform float _Percent;
// Black and white about the lightness _AvgLit: a hard threshold, softened
// over +-_Power; _Percent of the original colour shows through.
void main() {
  vec4 image = texture(_MainTex, v_TexCoord);
  float lum = dot(image.rgb, vec3(0.299, 0.587, 0.114));
  float white = _Power > 0.0 ? smoothstep(_AvgLit - _Power, _AvgLit + _Power, lum) : step(_AvgLit, lum);
  fragColor = vec4(mix(vec3(white), image.rgb, clamp(_Percent, 0.0, 1.0)), image.a);
}
)"},
    {kBloomShader, R"(// @property _Threshold float 0.8
// @property _Intensity float 1
// @property _Spread float 2
)",
     R"(uniform float _Threshold;
uniform float _Intensity;
uniform float _Spread;
// What is brighter than _Threshold glows: the excess over it, gathered from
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
)"},
};

// The afterimage: the mesh in one translucent colour, drawn after the scene.
constexpr std::string_view kShadowHeader = R"(// @shader TRQ/Shadow
// @queue Transparent
// @blend alpha
// @zwrite off
// @property _MainTex texture white
// @property _Color color 0 0 1 1
)";
constexpr std::string_view kShadowFragment = R"(uniform sampler2D _MainTex;
uniform vec4 _Color;
in vec2 v_TexCoord;
out vec4 fragColor;
void main() {
  fragColor = vec4(_Color.rgb, _Color.a * texture(_MainTex, v_TexCoord).a);
}
)";

// Whether the client's shader registry has the effects' shaders.
struct DefaultShadersAdded {
  bool done = false;
};

void AddIfMissing(std::string_view name, const std::string& source) {
  auto& registry = engine::ShaderRegistry::Instance();
  if (registry.Find(name)) return;
  std::string error;
  if (!registry.AddSource(source, "effects", error)) engine::Log::Error(error);
}

}  // namespace

void RegisterDefaultShaders() {
  bool& done = engine::ClientContext::Current().Get<DefaultShadersAdded>().done;
  if (done) return;
  done = true;
  for (const Pass& pass : kPasses) {
    std::string source = "// @shader ";
    source.append(pass.name).append("\n").append(kPassHeader).append(pass.properties);
    source.append(engine::kTexturedVertexStage).append(kPassFragmentHead).append(pass.fragment);
    AddIfMissing(pass.name, source);
  }
  AddIfMissing(kShadowShader,
               std::string(kShadowHeader).append(engine::kTexturedVertexStage).append(kShadowFragment));
}

}  // namespace Holmfast
