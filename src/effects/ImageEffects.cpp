/*
 * Translates the fields of each effect into the properties its shader reads. OnRenderImage in the
 * base class calls these methods just before it draws, so a changed field shows in the next image
 * without any notification. The property names are a contract with the shaders, the game's own
 * included, and follow no single pattern, so they cannot be derived from the field names.
 */
#include "effects/ImageEffects.h"

#include <cmath>

namespace Holmfast {
namespace {

// A texture property is set only when the effect has one: unset, the
// shader's declared default texture samples instead.
void SetTextureIfAny(engine::Material& material, const char* name, const std::shared_ptr<engine::Texture>& texture) {
  if (texture) material.SetTexture(name, texture);
}

}  // namespace

void DirectionalBlur::WriteProperties(engine::Material& material) {
  const float q = static_cast<float>(sampleCount());
  // x and y hold one step along the blur direction and z the number of steps, so q steps together
  // span Strength * 0.05. With Strength 1, Angle 0 and Medium, q is 4 and the step is (0, 0.0125):
  // angle 0 points along y, not x.
  material.SetVector("_Params", {std::sin(Angle) * Strength * 0.05f / q, std::cos(Angle) * Strength * 0.05f / q, q, 0});
}

void OldMovie::WriteProperties(engine::Material& material) {
  SetTextureIfAny(material, "_VignetteTex", Vignette);
  SetTextureIfAny(material, "_ScratchesTex", Scratches);
  SetTextureIfAny(material, "_DustTex", Dust);
  material.SetColor("_SepiaColor", SepiaColor);
  material.SetFloat("_EffectAmount", EffectAmount);
  material.SetFloat("_VignetteAmount", VignetteAmount);
  // One vector packs two speeds: x and y for the scratches, z and w for the dust.
  material.SetFloat("_ScratchesXSpeed", XYSpeed.x);
  material.SetFloat("_ScratchesYSpeed", XYSpeed.y);
  material.SetFloat("_dustXSpeed", XYSpeed.z);
  material.SetFloat("_dustYSpeed", XYSpeed.w);
  material.SetFloat("_RandomValue", RandomValue);
  material.SetFloat("_Contrast", Contrast);
  material.SetFloat("_distortion", Distortion);
  material.SetFloat("_cubicDistortion", CubicDistortion);
  material.SetFloat("_scale", Zoom);
}

void OldMovieS::WriteProperties(engine::Material& material) {
  SetTextureIfAny(material, "_ScratchesTex", Scratches);
  SetTextureIfAny(material, "_DustTex", Dust);
  material.SetColor("_SepiaColor", SepiaColor);
  // Same packing as in OldMovie.
  material.SetFloat("_ScratchesXSpeed", XYSpeed.x);
  material.SetFloat("_ScratchesYSpeed", XYSpeed.y);
  material.SetFloat("_dustXSpeed", XYSpeed.z);
  material.SetFloat("_dustYSpeed", XYSpeed.w);
  material.SetFloat("_scale", Zoom);
}

void Rain::WriteProperties(engine::Material& material) {
  SetTextureIfAny(material, "_RainTex1", RainTex1);
  SetTextureIfAny(material, "_RainTex2", RainTex2);
  // The tint goes out as _Color here, not as _SepiaColor.
  material.SetColor("_Color", SepiaColor);
  // Unlike the film effects, x and y drive the dust.
  material.SetFloat("_dustXSpeed", XYSpeed.x);
  material.SetFloat("_dustYSpeed", XYSpeed.y);
  material.SetFloat("_ScratchesXSpeed", XYSpeed.z);
  material.SetFloat("_ScratchesYSpeed", XYSpeed.w);
  material.SetFloat("_scale", Zoom);
}

void Mosaic::WriteProperties(engine::Material& material) {
  // Materials hold numbers as floats; the shader rounds it back to a whole pixel count.
  material.SetFloat("_MosaicSize", static_cast<float>(MosaicSize));
}

void SimpleNoise::WriteProperties(engine::Material& material) {
  // All four names lack the leading underscore used elsewhere.
  SetTextureIfAny(material, "noiseTex", noiseTexture);
  material.SetFloat("xSp", xSp);
  material.SetFloat("ySp", ySp);
  material.SetFloat("noiseTex_S", noiseTex_S);
}

void ScreenDistortionCos::WriteProperties(engine::Material& material) {
  // Only the first two names carry an underscore, and the texture's ends in 2.
  SetTextureIfAny(material, "_NoiseTex2", noiseTex);
  material.SetFloat("_DistortionFreq", distortionFreq);
  material.SetFloat("power", power);
  material.SetFloat("cycle", cycle);
}

void WhiteBlack::WriteProperties(engine::Material& material) {
  // The field range feeds _Power, not a property of its own name.
  material.SetFloat("_Power", range);
  material.SetFloat("_AvgLit", avgLit);
  material.SetFloat("_Percent", percent);
}

void Bloom::WriteProperties(engine::Material& material) {
  // Carries whatever Flash last wrote into the field.
  material.SetFloat("_Threshold", threshold);
  material.SetFloat("_Intensity", intensity);
  material.SetFloat("_Spread", spread);
}

}  // namespace Holmfast
