#pragma once
// A CPU particle system and its renderer in one component: it emits
// particles from a shape (over time and in bursts), moves them with their
// speed and gravity, ages them through colour and size over their lifetime,
// and draws each as a camera-facing quad through the frame's sprite batch
// (material 0; consecutive systems of one material and texture share a
// draw call). It simulates in the animation pass, with the game's scaled
// time or, when asked, the unscaled time.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/render/Renderer.h"

namespace engine {

enum class ParticleSystemShapeType : std::uint8_t { Sphere = 0, Cone = 4, Box = 5 };
enum class ParticleSystemSimulationSpace : std::uint8_t { Local = 0, World = 1 };

// `count` particles at once when the system's time reaches `time`, in every cycle.
struct ParticleBurst {
  float time = 0;
  int count = 0;
};

// Colours over 0..1, linear between keys; white without keys.
struct ColorGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;  // by time
  Color Evaluate(float t) const;
};

class ParticleSystem : public Renderer {
 public:
  // One cycle of emission, in seconds; a looping system starts the next one.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5, startSpeed = 5, startSize = 1;
  Color startColor = Color::White();
  // Times the earth's gravity (9.81 downwards along world y).
  float gravityModifier = 0;
  int maxParticles = 1000;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  bool useUnscaledTime = false;

  float emissionRate = 10;  // particles a second
  std::vector<ParticleBurst> bursts;

  // Where particles start and which way they go, in the object's space:
  // a cone opening along +z from a disc of shapeRadius in the x-y plane
  // (shapeAngle degrees at its rim), a sphere (from inside, outwards), or a
  // box of shapeBoxSize around the origin (along +z).
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;
  Vector3 shapeBoxSize = Vector3::One();

  // Multiply the start colour and size by their value at the particle's age / lifetime.
  ColorGradient colorOverLifetime;
  AnimationCurve sizeOverLifetime;  // no keys: 1

  // Playing from the start, or a restarted simulation, draws the same random numbers again.
  std::uint32_t randomSeed = 1;

  // Starts emitting from the beginning of a cycle, unless it is emitting
  // already; particles still there stay.
  void Play(bool withChildren = true);
  // Stops emitting; the particles there live out their lives.
  void Stop(bool withChildren = true);
  // Removes every particle.
  void Clear(bool withChildren = true);
  // Advances by `seconds` at once, in steps of at most a thirtieth of a
  // second; with `restart` it clears and plays from the beginning first.
  // It adds to the per-frame simulation, which goes on.
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  // Emitting, or (once a cycle that does not loop has ended) while particles are left.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return time_; }

  struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    float age, lifetime;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  void Render(RenderContext& context, int index) override;

 protected:
  void Awake() override;
  void AnimationUpdate() override;

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  // The cycle from its beginning, emitting, the random numbers from the seed.
  void Restart(bool clear);
  void Step(float dt);
  // Emits what falls in [from, to) of the cycle.
  void EmitBetween(float from, float to);
  void Emit(int count);
  float Random01();

  std::vector<Particle> particles_;
  std::minstd_rand random_;
  float time_ = 0;
  bool playing_ = false, emitting_ = false;
};

}  // namespace engine
