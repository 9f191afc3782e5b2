#pragma once
// The shaders the image effects and afterimages draw with when the game's
// content brings none of its own: one for each of the eight effects, a bloom
// with a threshold, and "TRQ/Shadow" for afterimages. They are added to the
// shader registry only under names it does not hold yet, so a game's shader
// of the same name wins whichever is registered first.
namespace Holmfast {

inline constexpr const char* kDirectionalBlurShader = "Holmfast/DirectionalBlur";
inline constexpr const char* kOldMovieShader = "Holmfast/OldMovie";
inline constexpr const char* kOldMovieSShader = "Holmfast/OldMovieS";
inline constexpr const char* kRainShader = "Holmfast/Rain";
inline constexpr const char* kMosaicShader = "Holmfast/Mosaic";
inline constexpr const char* kSimpleNoiseShader = "Holmfast/SimpleNoise";
inline constexpr const char* kScreenDistortionCosShader = "Holmfast/ScreenDistortionCos";
inline constexpr const char* kWhiteBlackShader = "Holmfast/WhiteBlack";
inline constexpr const char* kBloomShader = "Holmfast/Bloom";
inline constexpr const char* kShadowShader = "TRQ/Shadow";

// Idempotent; cheap after a client's first call.
void RegisterDefaultShaders();

}  // namespace Holmfast
