#pragma once
// A value over time, given by keys: what animation clips animate with and
// what particle systems change their particles over a lifetime by.
#include <cstdint>
#include <vector>

namespace engine {

// How the value goes from a key to the next one.
enum class Interpolation : std::uint8_t {
  Constant,  // stays the key's value up to the next key
  Linear,    // a straight line to the next key's value
  Hermite,   // a cubic leaving with this key's outTangent, arriving with the next one's inTangent
};

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0, outTangent = 0;  // slopes, value per second
  Interpolation interpolation = Interpolation::Hermite;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  // Linear from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // Keys stay sorted by time; a key at the time of another replaces it.
  void AddKey(Keyframe key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  // The time of the last key; 0 without keys.
  float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }

  // Before the first key its value, after the last key that one's; 0 without keys.
  float Evaluate(float time) const;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
