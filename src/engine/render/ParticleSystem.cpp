/*
 * Simulates particles on the CPU and turns them into camera-facing quads. Play or a restarting
 * Simulate rewinds the cycle; after that, frame updates and Simulate both advance it through Step,
 * which moves and removes old particles before EmitBetween works out how many new ones are due and
 * Emit places them. Render reads the resulting list and changes nothing in it. Emission and the
 * particles' lives are separate: Step keeps ageing particles after emission has stopped.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/TransformMatrix.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kGravity = 9.81f;
// Simulate cuts long spans into steps of this length; the per-frame update passes its delta time
// to Step whole.
constexpr float kLongestStep = 1.0f / 30;
// Emission counts are floor(time * rate): the margin keeps a time that sums
// to a whole number of particles from falling just short of it.
constexpr double kCountMargin = 1e-4;

Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

Color ColorGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  // Finds the first key later than t, so the keys must be in ascending time. The previous key is
  // then at or before t, which keeps the divisor above zero even when two keys share a time. With
  // keys at 0.2 and 0.6, t = 0.3 gives s = 0.25.
  for (std::size_t i = 1; i < keys.size(); ++i)
    if (t < keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      const float s = (t - a.time) / (b.time - a.time);
      return {a.color.r + (b.color.r - a.color.r) * s, a.color.g + (b.color.g - a.color.g) * s,
              a.color.b + (b.color.b - a.color.b) * s, a.color.a + (b.color.a - a.color.a) * s};
    }
  return keys.back().color;
}

// Calls f on this system first, then walks the transform tree depth first and calls it on the
// living systems of all descendants. Another system on this same object is not visited. The lambda
// receives itself as an argument because it cannot name itself to recurse.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  f(*this);
  if (!withChildren) return;
  auto visit = [&](auto& self, const Transform& t) -> void {
    for (int i = 0; i < t.childCount(); ++i) {
      const Transform& child = *t.GetChild(i);
      for (const auto& component : child.gameObject()->components())
        if (auto* system = dynamic_cast<ParticleSystem*>(component.get()); system && system->IsAlive()) f(*system);
      self(self, child);
    }
  };
  visit(visit, transform());
}

void ParticleSystem::Awake() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::Restart(bool clear) {
  if (clear) particles_.clear();
  // A negative maxParticles counts as zero; cast directly to size_t it would become a huge number.
  particles_.reserve(static_cast<std::size_t>(std::max(maxParticles, 0)));
  // Reseeding makes each run repeatable. The standard generator turns a seed of 0 into state 1, so
  // seeds 0 and 1 give the same sequence.
  random_.seed(randomSeed);
  time_ = 0;
  playing_ = emitting_ = true;
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& s) {
    // Tests emitting rather than playing, so a one-shot system whose last particles are still
    // fading can start again.
    if (!s.emitting_) s.Restart(false);
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& s) { s.playing_ = s.emitting_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  ForSelfAndChildren(withChildren, [&](ParticleSystem& s) {
    if (restart) s.Restart(true);
    // The last step takes what remains: 0.05 seconds become one step of 0.0333 and one of 0.0167.
    // With zero or negative seconds no step runs, but a requested restart still happens.
    for (float left = seconds; left > 0; left -= kLongestStep) s.Step(std::min(left, kLongestStep));
  });
}

void ParticleSystem::AnimationUpdate() { Step(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

// Shifts the generator's lowest value to zero and divides by its range, so both 0 and 1 can come
// out.
float ParticleSystem::Random01() {
  return static_cast<float>(random_() - std::minstd_rand::min()) /
         static_cast<float>(std::minstd_rand::max() - std::minstd_rand::min());
}

void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  // Age and move what is there, keeping the order particles were emitted in.
  Vector3 gravity{0, -kGravity * gravityModifier, 0};
  // Local particles store their velocity in the object's space, so the world's downward pull is
  // turned into that space to keep pointing down when the object is rotated.
  if (simulationSpace == ParticleSystemSimulationSpace::Local)
    gravity = Quaternion::Inverse(transform().rotation()) * gravity;
  std::erase_if(particles_, [&](Particle& p) {
    p.age += dt;
    p.velocity = p.velocity + gravity * dt;
    p.position = p.position + p.velocity * dt;
    return p.age >= p.lifetime;
  });

  if (emitting_) {
    float from = time_;
    time_ += dt;
    // Handles each cycle end inside this step. With a duration of 5, a time of 4.99 and a step of
    // 0.03, it emits for [4.99, 5), wraps to 0.02, and the call after the loop emits for [0,
    // 0.02). A duration of zero ends emission even when looping, since subtracting it would never
    // finish the loop.
    while (time_ >= duration && emitting_) {
      EmitBetween(from, duration);
      from = 0;
      if (loop && duration > 0) {
        time_ -= duration;
      } else {
        time_ = duration;
        emitting_ = false;
      }
    }
    if (emitting_) EmitBetween(from, time_);
  }
  // Runs after emission, so particles born in the final step still keep the system playing.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::EmitBetween(float from, float to) {
  if (to <= from) return;
  // Counts from the cycle's start and takes the difference, so fractions carry over between short
  // steps. At 10 a second, going from 0.25 to 0.35 gives 3 - 2 = 1 particle.
  const auto count = [&](float t) { return static_cast<long>(std::floor(double(t) * emissionRate + kCountMargin)); };
  if (emissionRate > 0) Emit(static_cast<int>(count(to) - count(from)));
  for (const ParticleBurst& burst : bursts)
    if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::Emit(int count) {
  const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
  const Matrix4x4 toWorld = world ? LocalToWorldMatrix(transform()) : Matrix4x4{};
  const Quaternion rotation = world ? transform().rotation() : Quaternion{};
  for (int i = 0; i < count && particles_.size() < static_cast<std::size_t>(std::max(maxParticles, 0)); ++i) {
    Vector3 position, direction;
    switch (shapeType) {
      case ParticleSystemShapeType::Sphere: {
        // An even z and an even angle spread directions evenly over the sphere. The distance from
        // the centre is drawn evenly too, so particles start denser near the middle.
        const float z = 2 * Random01() - 1, around = 2 * kPi * Random01();
        const float ring = std::sqrt(1 - z * z);
        direction = {ring * std::cos(around), ring * std::sin(around), z};
        position = direction * (shapeRadius * Random01());
        break;
      }
      case ParticleSystemShapeType::Cone: {
        // The square root spreads the starting points evenly over the disc instead of crowding the
        // centre. The tilt grows with the same factor: at half the radius and a shapeAngle of 25,
        // a particle leaves at 12.5 degrees.
        const float out = std::sqrt(Random01()), around = 2 * kPi * Random01();
        const float tilt = shapeAngle * kPi / 180 * out;
        position = {shapeRadius * out * std::cos(around), shapeRadius * out * std::sin(around), 0};
        direction = {std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt)};
        break;
      }
      case ParticleSystemShapeType::Box:
        position = {(Random01() - 0.5f) * shapeBoxSize.x, (Random01() - 0.5f) * shapeBoxSize.y,
                    (Random01() - 0.5f) * shapeBoxSize.z};
        direction = {0, 0, 1};
        break;
    }
    // World particles are placed once, at birth, and no longer follow the object. The direction is
    // only rotated, so the object's scale moves the starting point but leaves the speed alone.
    if (world) {
      position = TransformPoint(toWorld, position);
      direction = rotation * direction;
    }
    particles_.push_back({position, direction * startSpeed, 0, startLifetime});
  }
}

void ParticleSystem::Render(RenderContext& context, int index) {
  if (index != 0 || particles_.empty()) return;
  // The pipeline queues only slots that hold a material, so being called with index 0 means this
  // one is set.
  const Material& material = *sharedMaterials()[0];
  Texture* texture = material.mainTexture().get();
  const Quaternion eye = context.camera().transform().rotation();
  // Half a unit each way from the centre, so the size is the quad's full edge.
  const Vector3 right = eye * Vector3{0.5f, 0, 0}, up = eye * Vector3{0, 0.5f, 0};
  const bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
  const Matrix4x4 toWorld = local ? LocalToWorldMatrix(transform()) : Matrix4x4{};
  const bool sized = !sizeOverLifetime.keys().empty();
  // Local particles take their object's scale whole, sizes too, so an
  // effect scaled to zero with its parent is gone, not a dot.
  float scale = 1;
  if (local) {
    const Vector3 s = transform().lossyScale();
    // The largest axis keeps the quads square: a scale of (1, 3, -2) gives 3.
    scale = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  }
  for (const Particle& p : particles_) {
    const float life = p.age / p.lifetime;
    const Vector3 at = local ? TransformPoint(toWorld, p.position) : p.position;
    const float size = scale * startSize * (sized ? sizeOverLifetime.Evaluate(life) : 1);
    const Vector3 r = right * size, u = up * size;
    const Vector3 corners[4] = {at - r - u, at + r - u, at + r + u, at - r + u};
    const Color32 color = Color32::From(Times(startColor, colorOverLifetime.Evaluate(life)));
    const Color32 colors[4] = {color, color, color, color};
    context.batch().Add(material, texture, corners, {0, 0, 1, 1}, colors);
  }
}

}  // namespace engine
