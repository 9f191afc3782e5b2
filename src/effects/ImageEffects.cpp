/*
 * Packs the blur's settings into the one vector its fragment reads as _Params.
 */
#include "effects/ImageEffects.h"

#include <cmath>

namespace Holmfast {

engine::Vector4 EffectTable<DirectionalBlurParameters>::Params(const P& p) {
  const float q = static_cast<float>(p.sampleCount());
  // Medium quality with Strength 1 and Angle 0 gives (0, 0.0125, 4, 0).
  return {std::sin(p.Angle) * p.Strength * 0.05f / q, std::cos(p.Angle) * p.Strength * 0.05f / q, q, 0};
}

}  // namespace Holmfast
