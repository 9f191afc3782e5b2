#pragma once
// The random numbers scripts draw: one generator per client (ClientContext),
// seeded from the system at first use or by InitState, so that a seeded
// client repeats its draws whatever other clients in the process do.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace engine {

class Random {
 public:
  Random();
  // The current client's generator.
  static Random& Current();

  // The same seed gives the same draws after it.
  void InitState(std::int32_t seed);
  // 32 random bits (xoshiro128**).
  std::uint32_t Next();

  // From 0 to 1, both included.
  double value();
  // [min, max] for numbers; [min, max) for whole numbers, (max, min] when
  // max is below min, min when they are equal.
  double Range(double min, double max) { return min + (max - min) * value(); }
  int Range(int min, int max);
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector3 onUnitSphere();
  // Rotations drawn evenly over all rotations.
  Quaternion rotation();
  // An opaque colour of any hue, saturation and value.
  Color ColorHSV() {
    return Color::HSVToRGB(static_cast<float>(value()), static_cast<float>(value()), static_cast<float>(value()));
  }

 private:
  std::uint32_t s_[4];
};

}  // namespace engine
