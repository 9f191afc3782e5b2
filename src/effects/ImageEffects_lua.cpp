// Describes the camera image effects to the class registry, for scripts and content.
#include "effects/ImageEffects.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterImageEffects(engine::ClassRegistry& registry) {
  auto& blur = registry.Class<DirectionalBlur, ImageEffectBase>("DirectionalBlur", "Holmfast");
  blur.Enum("BlurQuality", {{"Low", 2}, {"Medium", 4}, {"High", 6}, {"Custom", 7}});
  blur.Field("Quality", &DirectionalBlur::Quality);
  blur.Field("Samples", &DirectionalBlur::Samples);
  blur.Field("Strength", &DirectionalBlur::Strength);
  blur.Field("Angle", &DirectionalBlur::Angle);

  auto& film = registry.Class<OldMovie, ImageEffectBase>("OldMovie", "Holmfast");
  film.Field("Vignette", &OldMovie::Vignette);
  film.Field("Scratches", &OldMovie::Scratches);
  film.Field("Dust", &OldMovie::Dust);
  film.Field("SepiaColor", &OldMovie::SepiaColor);
  film.Field("EffectAmount", &OldMovie::EffectAmount);
  film.Field("VignetteAmount", &OldMovie::VignetteAmount);
  film.Field("XYSpeed", &OldMovie::XYSpeed);
  film.Field("RandomValue", &OldMovie::RandomValue);
  film.Field("Contrast", &OldMovie::Contrast);
  film.Field("Distortion", &OldMovie::Distortion);
  film.Field("CubicDistortion", &OldMovie::CubicDistortion);
  film.Field("Zoom", &OldMovie::Zoom);

  auto& filmS = registry.Class<OldMovieS, ImageEffectBase>("OldMovieS", "Holmfast");
  filmS.Field("Scratches", &OldMovieS::Scratches);
  filmS.Field("Dust", &OldMovieS::Dust);
  filmS.Field("SepiaColor", &OldMovieS::SepiaColor);
  filmS.Field("XYSpeed", &OldMovieS::XYSpeed);
  filmS.Field("Zoom", &OldMovieS::Zoom);

  auto& rain = registry.Class<Rain, ImageEffectBase>("Rain", "Holmfast");
  rain.Field("RainTex1", &Rain::RainTex1);
  rain.Field("RainTex2", &Rain::RainTex2);
  rain.Field("SepiaColor", &Rain::SepiaColor);
  rain.Field("XYSpeed", &Rain::XYSpeed);
  rain.Field("Zoom", &Rain::Zoom);

  registry.Class<Mosaic, ImageEffectBase>("Mosaic", "Holmfast").Field("MosaicSize", &Mosaic::MosaicSize);

  auto& noise = registry.Class<SimpleNoise, ImageEffectBase>("SimpleNoise", "Holmfast");
  noise.Field("noiseTexture", &SimpleNoise::noiseTexture);
  noise.Field("xSp", &SimpleNoise::xSp);
  noise.Field("ySp", &SimpleNoise::ySp);
  noise.Field("noiseTex_S", &SimpleNoise::noiseTex_S);

  auto& wave = registry.Class<ScreenDistortionCos, ImageEffectBase>("ScreenDistortionCos", "Holmfast");
  wave.Field("noiseTex", &ScreenDistortionCos::noiseTex);
  wave.Field("distortionFreq", &ScreenDistortionCos::distortionFreq);
  wave.Field("power", &ScreenDistortionCos::power);
  wave.Field("cycle", &ScreenDistortionCos::cycle);

  auto& bw = registry.Class<WhiteBlack, ImageEffectBase>("WhiteBlack", "Holmfast");
  bw.Field("range", &WhiteBlack::range);
  bw.Field("avgLit", &WhiteBlack::avgLit);
  bw.Field("percent", &WhiteBlack::percent);

  auto& bloom = registry.Class<Bloom, ImageEffectBase>("Bloom", "Holmfast");
  bloom.Field("threshold", &Bloom::threshold);
  bloom.Field("intensity", &Bloom::intensity);
  bloom.Field("spread", &Bloom::spread);
}

}  // namespace Holmfast
