// Each client's random numbers: xoshiro128** seeded through SplitMix64.
#include "engine/core/Random.h"

#include <cmath>
#include <random>

#include "engine/core/ClientContext.h"

namespace engine {
namespace {
// k has to stay between 1 and 31, as a shift by 32 is undefined; the callers here use 7 and 11.
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// SplitMix64 spreads a seed over the generator's state, never all zero.
std::uint64_t SplitMix(std::uint64_t& x) {
  // x is advanced through the reference, so successive calls give different outputs. The mixing is
  // one-to-one, so two calls in a row cannot both return zero.
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

Random::Random() { InitState(static_cast<std::int32_t>(std::random_device{}())); }

Random& Random::Current() { return ClientContext::Current().Get<Random>(); }

void Random::InitState(std::int32_t seed) {
  // Going through uint32 keeps a negative seed from being sign-extended: -1 becomes 0xFFFFFFFF,
  // not sixty-four one bits.
  std::uint64_t x = static_cast<std::uint32_t>(seed);
  for (int i = 0; i < 4; i += 2) {
    const std::uint64_t z = SplitMix(x);
    s_[i] = static_cast<std::uint32_t>(z);
    s_[i + 1] = static_cast<std::uint32_t>(z >> 32);
  }
}

std::uint32_t Random::Next() {
  const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  // Both result and t need s_[1] as it was, so they are taken before the state is mixed. The order
  // of the steps below is part of the generator; changing it changes what a seed yields.
  const std::uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

// Keeps the top 24 bits and divides by 2^24 - 1, so the largest draw gives exactly 1.
double Random::value() { return (Next() >> 8) / 16777215.0; }

int Random::Range(int min, int max) {
  if (min == max) return min;
  const bool down = max < min;
  // Taken in 64 bits, because the distance from the lowest int to the highest, 4294967295, does
  // not fit an int.
  const std::uint64_t span = down ? std::int64_t(min) - max : std::int64_t(max) - min;
  // The high bits scaled to the span: no bias worth the name below 2^32.
  const auto offset = static_cast<std::int64_t>((std::uint64_t(Next()) * span) >> 32);
  // Range(1, 7) has span 6: a draw of 0x80000000 gives offset 3 and so 4, and the largest draw
  // gives offset 5 and so 6. Range(7, 1) counts down from 7 to 2.
  return static_cast<int>(down ? min - offset : min + offset);
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    // Draws from the enclosing square until a point falls in the circle, about 79% of tries, which
    // keeps the points even. The braces fix the order of the draws, x before y, so a seed repeats
    // them.
    const Vector2 p{static_cast<float>(value() * 2 - 1), static_cast<float>(value() * 2 - 1)};
    if (p.sqrMagnitude() <= 1) return p;
  }
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    const Vector3 p{static_cast<float>(value() * 2 - 1), static_cast<float>(value() * 2 - 1),
                    static_cast<float>(value() * 2 - 1)};
    if (p.sqrMagnitude() <= 1) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 p = insideUnitSphere();
    // Points very near the centre are drawn again, as their direction is poorly defined and
    // normalizing them would divide by almost nothing.
    if (p.sqrMagnitude() > 1e-6f) return p.normalized();
  }
}

Quaternion Random::rotation() {
  // Three uniform numbers to a uniform rotation (Shoemake).
  const double u1 = value(), u2 = value() * 2 * Mathf::PI, u3 = value() * 2 * Mathf::PI;
  // a² + b² is 1, so the four parts already form a unit quaternion; Normalize only takes up
  // rounding. u1 stays within 0 to 1, so neither root sees a negative number.
  const double a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return Quaternion::Normalize({static_cast<float>(a * std::sin(u2)), static_cast<float>(a * std::cos(u2)),
                                static_cast<float>(b * std::sin(u3)), static_cast<float>(b * std::cos(u3))});
}

}  // namespace engine
