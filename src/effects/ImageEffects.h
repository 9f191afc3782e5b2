/*
 * Pairs plain parameter structs with EffectTable specialisations that drive script registration,
 * shader generation and the values written to the material. A row links a member to its name, its
 * default and the shader properties it fills; a row without property names reaches the shader
 * through a computed value instead. C++ requires a specialisation to be declared before its first
 * use, so a table stands above the effect class that is built on it.
 */
#pragma once
// The eight camera image effects, and the bloom that Flash drives. Each
// effect's parameters are a struct and one table (effects/EffectParameters.h):
// its script and content names, defaults and shader properties, which the
// effect writes every frame (docs/effects.md lists them); the drawing is the
// shader's.
#include <array>
#include <cstdint>
#include <tuple>

#include "effects/EffectParameters.h"
#include "effects/EffectShaders.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace Holmfast {

// The four settings reach the shader together as the computed vector _Params.
struct DirectionalBlurParameters {
  // The sample counts of the presets; Custom takes Samples.
  enum class BlurQuality { Low = 2, Medium = 4, High = 6, Custom = 7 };
  // Custom's 7 is a marker and not a count, so no preset can use that number.
  BlurQuality Quality;
  // Ignored unless Quality is Custom.
  std::int32_t Samples;
  // At 1 the q steps add up to 0.05 of the image. The outer taps are q - 1 steps apart, so 4 taps
  // span 0.0375.
  float Strength;
  // Measured from the vertical, since the sine goes to x and the cosine to y: 0 blurs up and down,
  // a quarter turn blurs sideways.
  float Angle;  // radians

  // With the default Samples of 5, Medium still gives 4 and Custom gives 5.
  int sampleCount() const { return Quality == BlurQuality::Custom ? Samples : static_cast<int>(Quality); }
};
template <>
struct EffectTable<DirectionalBlurParameters> {
  using P = DirectionalBlurParameters;
  static constexpr const char* name = "DirectionalBlur";
  static constexpr const char* shader = kDirectionalBlurShader;
  // No row names a shader property, because the shader needs these values combined.
  static inline const std::tuple parameters{
      Param("Quality", &P::Quality, P::BlurQuality::Medium),
      Param("Samples", &P::Samples, 5),
      Param("Strength", &P::Strength, 1),
      Param("Angle", &P::Angle, 0),
  };
  // (sin Angle, cos Angle) × Strength × 0.05 spread over the q samples, and q.
  static engine::Vector4 Params(const P& p);
  // The name must stay the one the blur's fragment reads.
  static inline const std::array computed{Computed<P>{"_Params", &Params}};
};
class DirectionalBlur final : public ImageEffect<DirectionalBlurParameters> {};

// The shader bends the image first, then ages it, and finally blends by EffectAmount, so the
// bending and Zoom remain visible even at an amount of 0.
struct OldMovieParameters {
  // The vignette multiplies, scratches are added and dust is subtracted. Hence the defaults for
  // unset textures: white and black leave the result unchanged.
  EffectTexture Vignette, Scratches, Dust;
  engine::Color SepiaColor;
  float EffectAmount;
  // Scales the darkening towards the rim; at 1 the corners lose nearly 80 percent.
  float VignetteAmount;
  // x and y move the scratches, z and w the dust, in hundredths of the texture per second: 10
  // scrolls a tenth per second when RandomValue is 1.
  engine::Vector4 XYSpeed;
  // Multiplies the time used for scrolling, so 0 freezes scratches and dust.
  float RandomValue;
  // The gain around mid-gray is Contrast / 3 + 0.5: 1.5 keeps the contrast and the default 3
  // raises it to 1.5 times.
  float Contrast;
  float Distortion;
  float CubicDistortion;
  // Scales the sampling position about the centre, so less than 1 enlarges the image. With the
  // defaults, the middle of an edge has a bend of 1.125 and samples 0.5 * 1.125 * 0.8 = 0.45 from
  // the centre, still inside the image.
  float Zoom;
};
template <>
struct EffectTable<OldMovieParameters> {
  using P = OldMovieParameters;
  static constexpr const char* name = "OldMovie";
  static constexpr const char* shader = kOldMovieShader;
  static inline const std::tuple parameters{
      Param("Vignette", &P::Vignette, {}, {"_VignetteTex"}, engine::DefaultTexture::White),
      Param("Scratches", &P::Scratches, {}, {"_ScratchesTex"}, engine::DefaultTexture::Black),
      Param("Dust", &P::Dust, {}, {"_DustTex"}, engine::DefaultTexture::Black),
      Param("SepiaColor", &P::SepiaColor, {1, 1, 1, 1}, {"_SepiaColor"}),
      Param("EffectAmount", &P::EffectAmount, 1, {"_EffectAmount"}),
      Param("VignetteAmount", &P::VignetteAmount, 1, {"_VignetteAmount"}),
      Param("XYSpeed", &P::XYSpeed, {10, 10, 10, 10},
            {"_ScratchesXSpeed", "_ScratchesYSpeed", "_dustXSpeed", "_dustYSpeed"}),
      Param("RandomValue", &P::RandomValue, 1, {"_RandomValue"}),
      Param("Contrast", &P::Contrast, 3, {"_Contrast"}),
      Param("Distortion", &P::Distortion, 0.2f, {"_distortion"}),
      Param("CubicDistortion", &P::CubicDistortion, 0.6f, {"_cubicDistortion"}),
      Param("Zoom", &P::Zoom, 0.8f, {"_scale"}),
  };
};
class OldMovie final : public ImageEffect<OldMovieParameters> {};

// A reduced set: no vignette, bending, contrast or blend amount, and the scroll follows plain
// time.
struct OldMovieSParameters {
  EffectTexture Scratches, Dust;
  // The shader doubles it, so the default 0.5 is a neutral gray and larger values brighten.
  engine::Color SepiaColor;
  engine::Vector4 XYSpeed;
  float Zoom;
};
template <>
struct EffectTable<OldMovieSParameters> {
  using P = OldMovieSParameters;
  static constexpr const char* name = "OldMovieS";
  static constexpr const char* shader = kOldMovieSShader;
  static inline const std::tuple parameters{
      Param("Scratches", &P::Scratches, {}, {"_ScratchesTex"}, engine::DefaultTexture::Black),
      Param("Dust", &P::Dust, {}, {"_DustTex"}, engine::DefaultTexture::Black),
      Param("SepiaColor", &P::SepiaColor, {0.5f, 0.5f, 0.5f, 1}, {"_SepiaColor"}),
      Param("XYSpeed", &P::XYSpeed, {10, 10, 10, 10},
            {"_ScratchesXSpeed", "_ScratchesYSpeed", "_dustXSpeed", "_dustYSpeed"}),
      Param("Zoom", &P::Zoom, 1, {"_scale"}),
  };
};
class OldMovieS final : public ImageEffect<OldMovieSParameters> {};

// SepiaColor is written to _Color, and Zoom scales the drops and streaks, not the camera image.
struct RainParameters {
  // Red and green are offsets around 0.5, which is why an unset layer is gray: it bends the image
  // hardly at all.
  EffectTexture RainTex1, RainTex2;
  engine::Color SepiaColor;
  // y moves the first drop layer and also sets the pace of the streaks. The default zeros in z and
  // w hold the second layer still.
  engine::Vector4 XYSpeed;
  float Zoom;
};
template <>
struct EffectTable<RainParameters> {
  using P = RainParameters;
  static constexpr const char* name = "Rain";
  static constexpr const char* shader = kRainShader;
  static inline const std::tuple parameters{
      Param("RainTex1", &P::RainTex1, {}, {"_RainTex1"}, engine::DefaultTexture::Gray),
      Param("RainTex2", &P::RainTex2, {}, {"_RainTex2"}, engine::DefaultTexture::Gray),
      Param("SepiaColor", &P::SepiaColor, {0.5f, 0.5f, 0.5f, 1}, {"_Color"}),
      // Unlike the film effects, x and y drive the dust.
      Param("XYSpeed", &P::XYSpeed, {0.34f, 2.08f, 0, 0},
            {"_dustXSpeed", "_dustYSpeed", "_ScratchesXSpeed", "_ScratchesYSpeed"}),
      Param("Zoom", &P::Zoom, 1.5f, {"_scale"}),
  };
};
class Rain final : public ImageEffect<RainParameters> {};

struct MosaicParameters {
  // The shader raises values below 1 to 1, which shows the image unchanged.
  std::int32_t MosaicSize;
};
template <>
struct EffectTable<MosaicParameters> {
  using P = MosaicParameters;
  static constexpr const char* name = "Mosaic";
  static constexpr const char* shader = kMosaicShader;
  static inline const std::tuple parameters{Param("MosaicSize", &P::MosaicSize, 5, {"_MosaicSize"})};
};
class Mosaic final : public ImageEffect<MosaicParameters> {};

// xSp, ySp and noiseTex_S serve as shader property names unaltered, so renaming one means changing
// its row and the fragment too.
struct SimpleNoiseParameters {
  EffectTexture noiseTexture;
  float xSp;
  float ySp;
  // The largest change of a colour channel: 0.1 shifts it by up to 0.1 either way.
  float noiseTex_S;
};
template <>
struct EffectTable<SimpleNoiseParameters> {
  using P = SimpleNoiseParameters;
  static constexpr const char* name = "SimpleNoise";
  static constexpr const char* shader = kSimpleNoiseShader;
  static inline const std::tuple parameters{
      Param("noiseTexture", &P::noiseTexture, {}, {"noiseTex"}, engine::DefaultTexture::White),
      Param("xSp", &P::xSp, 0.01f, {"xSp"}),
      Param("ySp", &P::ySp, 0.01f, {"ySp"}),
      Param("noiseTex_S", &P::noiseTex_S, 0.1f, {"noiseTex_S"}),
  };
};
class SimpleNoise final : public ImageEffect<SimpleNoiseParameters> {};

// The field noiseTex fills _NoiseTex2 here, while SimpleNoise has a shader property that is itself
// called noiseTex.
struct ScreenDistortionCosParameters {
  EffectTexture noiseTex;
  float distortionFreq;
  // A divisor, so larger is weaker: 100 shifts rows by at most a hundredth of the width, before
  // noise. Values below 1 count as 1.
  float power;
  // Phase in whole turns: 0.5 flips the wave and 1 looks the same as 0.
  float cycle;
};
template <>
struct EffectTable<ScreenDistortionCosParameters> {
  using P = ScreenDistortionCosParameters;
  static constexpr const char* name = "ScreenDistortionCos";
  static constexpr const char* shader = kScreenDistortionCosShader;
  static inline const std::tuple parameters{
      Param("noiseTex", &P::noiseTex, {}, {"_NoiseTex2"}, engine::DefaultTexture::Gray),
      Param("distortionFreq", &P::distortionFreq, 2, {"_DistortionFreq"}),
      Param("power", &P::power, 100, {"power"}),
      Param("cycle", &P::cycle, 0, {"cycle"}),
  };
};
class ScreenDistortionCos final : public ImageEffect<ScreenDistortionCosParameters> {};

struct WhiteBlackParameters {
  // Half the width of the soft band, written to _Power: 0.1 around an avgLit of 0.5 ramps from
  // black at 0.4 to white at 0.6, and 0 gives a hard edge.
  float range;
  float avgLit;
  // A fraction despite its name: 0.25 lets a quarter of the original colour through, and the
  // shader clamps it to 0 to 1.
  float percent;
};
template <>
struct EffectTable<WhiteBlackParameters> {
  using P = WhiteBlackParameters;
  static constexpr const char* name = "WhiteBlack";
  static constexpr const char* shader = kWhiteBlackShader;
  static inline const std::tuple parameters{
      Param("range", &P::range, 0, {"_Power"}),
      Param("avgLit", &P::avgLit, 0.5f, {"_AvgLit"}),
      Param("percent", &P::percent, 0, {"_Percent"}),
  };
};
class WhiteBlack final : public ImageEffect<WhiteBlackParameters> {};

// The glow that Flash drives: what is brighter than threshold blooms.
struct BloomParameters {
  // Compared with red, green and blue separately. Flash overwrites it while it runs.
  float threshold;
  // The 25 tap weights add up to 144 and the shader divides by 49, so at 1 an even area at 0.9
  // over a threshold of 0.8 gains 0.1 * 144 / 49, about 0.29.
  float intensity;
  float spread;  // pixels between the taps of the glow
};
template <>
struct EffectTable<BloomParameters> {
  using P = BloomParameters;
  static constexpr const char* name = "Bloom";
  static constexpr const char* shader = kBloomShader;
  static inline const std::tuple parameters{
      Param("threshold", &P::threshold, 0.8f, {"_Threshold"}),
      Param("intensity", &P::intensity, 1, {"_Intensity"}),
      Param("spread", &P::spread, 2, {"_Spread"}),
  };
};
class Bloom final : public ImageEffect<BloomParameters> {};

}  // namespace Holmfast
