#pragma once
// The engine's equality of positions: within a hundred-thousandth.
#include "engine/core/Math.h"

namespace Holmfast {

inline bool SamePosition(engine::Vector3 a, engine::Vector3 b) {
  const engine::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f;
}

}  // namespace Holmfast
