#pragma once
// The eight camera image effects. Each feeds its parameters to its shader's
// properties every frame (docs/effects.md lists them); the drawing is the
// shader's.
#include <cstdint>
#include <memory>

#include "effects/EffectShaders.h"
#include "effects/ImageEffectBase.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/render/Texture.h"

namespace Holmfast {

class DirectionalBlur final : public ImageEffectBase {
 public:
  // The sample counts of the presets; Custom takes Samples.
  enum class BlurQuality { Low = 2, Medium = 4, High = 6, Custom = 7 };
  BlurQuality Quality = BlurQuality::Medium;
  std::int32_t Samples = 5;
  float Strength = 1;
  float Angle = 0;  // radians

  int sampleCount() const { return Quality == BlurQuality::Custom ? Samples : static_cast<int>(Quality); }

 protected:
  const char* defaultShaderName() const override { return kDirectionalBlurShader; }
  void WriteProperties(engine::Material& material) override;
};

class OldMovie final : public ImageEffectBase {
 public:
  std::shared_ptr<engine::Texture> Vignette, Scratches, Dust;
  engine::Color SepiaColor{1, 1, 1, 1};
  float EffectAmount = 1;
  float VignetteAmount = 1;
  engine::Vector4 XYSpeed{10, 10, 10, 10};
  float RandomValue = 1;
  float Contrast = 3;
  float Distortion = 0.2f;
  float CubicDistortion = 0.6f;
  float Zoom = 0.8f;

 protected:
  const char* defaultShaderName() const override { return kOldMovieShader; }
  void WriteProperties(engine::Material& material) override;
};

class OldMovieS final : public ImageEffectBase {
 public:
  std::shared_ptr<engine::Texture> Scratches, Dust;
  engine::Color SepiaColor{0.5f, 0.5f, 0.5f, 1};
  engine::Vector4 XYSpeed{10, 10, 10, 10};
  float Zoom = 1;

 protected:
  const char* defaultShaderName() const override { return kOldMovieSShader; }
  void WriteProperties(engine::Material& material) override;
};

class Rain final : public ImageEffectBase {
 public:
  std::shared_ptr<engine::Texture> RainTex1, RainTex2;
  engine::Color SepiaColor{0.5f, 0.5f, 0.5f, 1};
  engine::Vector4 XYSpeed{0.34f, 2.08f, 0, 0};
  float Zoom = 1.5f;

 protected:
  const char* defaultShaderName() const override { return kRainShader; }
  void WriteProperties(engine::Material& material) override;
};

class Mosaic final : public ImageEffectBase {
 public:
  std::int32_t MosaicSize = 5;

 protected:
  const char* defaultShaderName() const override { return kMosaicShader; }
  void WriteProperties(engine::Material& material) override;
};

class SimpleNoise final : public ImageEffectBase {
 public:
  std::shared_ptr<engine::Texture> noiseTexture;
  float xSp = 0.01f;
  float ySp = 0.01f;
  float noiseTex_S = 0.1f;

 protected:
  const char* defaultShaderName() const override { return kSimpleNoiseShader; }
  void WriteProperties(engine::Material& material) override;
};

class ScreenDistortionCos final : public ImageEffectBase {
 public:
  std::shared_ptr<engine::Texture> noiseTex;
  float distortionFreq = 2;
  float power = 100;
  float cycle = 0;

 protected:
  const char* defaultShaderName() const override { return kScreenDistortionCosShader; }
  void WriteProperties(engine::Material& material) override;
};

class WhiteBlack final : public ImageEffectBase {
 public:
  float range = 0;
  float avgLit = 0.5f;
  float percent = 0;

 protected:
  const char* defaultShaderName() const override { return kWhiteBlackShader; }
  void WriteProperties(engine::Material& material) override;
};

// The glow that Flash drives: what is brighter than threshold blooms.
class Bloom final : public ImageEffectBase {
 public:
  float threshold = 0.8f;
  float intensity = 1;
  float spread = 2;  // pixels between the taps of the glow

 protected:
  const char* defaultShaderName() const override { return kBloomShader; }
  void WriteProperties(engine::Material& material) override;
};

}  // namespace Holmfast
