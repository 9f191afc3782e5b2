// Particle systems frame by frame on the manual clock: emission over time
// and in bursts, lifetimes, cycles, scaled against unscaled time, the
// calls scripts make, the shapes, and what the renderer gets (camera-facing
// quads with colour and size over the lifetime, batched by material).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/RenderTestScene.h"
#include "engine/render/Graphics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace render_test;

namespace {

constexpr double kStep = 0.125;  // exact in binary

class ParticleSystemTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override { Graphics::SetDevice(device); }
  void TearDown() override { Graphics::SetDevice(nullptr); }

  // Straight along +z from a point, at `speed`.
  ParticleSystem* Add(const std::string& name, float rate, float lifetime, float speed = 2) {
    auto* system = GameObject::Create(name)->AddComponent<ParticleSystem>();
    system->shapeType = ParticleSystemShapeType::Box;
    system->shapeBoxSize = {};
    system->emissionRate = rate;
    system->startLifetime = lifetime;
    system->startSpeed = speed;
    system->SetSharedMaterial(material);
    return system;
  }

  // The vertices of draw `index` of the last frame drawn.
  std::vector<Vertex> DrawnVertices(std::size_t index) {
    const auto& draw = device->draws().at(index);
    const auto& bytes = device->bufferBytes(draw.vertices);
    std::vector<Vertex> all(bytes.size() / sizeof(Vertex));
    std::memcpy(all.data(), bytes.data(), bytes.size());
    const std::size_t first = draw.firstIndex / 6 * 4, count = draw.indexCount / 6 * 4;
    return {all.begin() + static_cast<long>(first), all.begin() + static_cast<long>(first + count)};
  }
  void Render() {
    device->ClearRecord();
    pipeline.Render();
  }

  std::shared_ptr<NullDevice> device = std::make_shared<NullDevice>();
  RenderPipeline pipeline{*device};
  std::shared_ptr<Material> material = MaterialOf("Unlit/Transparent Colored", Solid(255, 255, 255));
};

TEST_F(ParticleSystemTest, EmitsOverTimeAndParticlesLiveTheirLifetime) {
  auto* system = Add("sparks", 8, 0.5f);  // one a frame, each living four frames
  EXPECT_TRUE(system->isPlaying()) << "plays on awake";
  const int counts[] = {1, 2, 3, 4, 4, 4};
  for (int expected : counts) {
    Frame(kStep);
    EXPECT_EQ(system->particleCount(), expected);
  }
  // The oldest, three frames old, has moved 3 * 0.125 * 2 along +z.
  EXPECT_FLOAT_EQ(system->particles().front().position.z, 0.75f);
  EXPECT_FLOAT_EQ(system->particles().front().age, 0.375f);
  EXPECT_EQ(system->particles().back().position.z, 0) << "the newest is where it started";
}

TEST_F(ParticleSystemTest, BurstsMaxParticlesAndTheEndOfACycleThatDoesNotLoop) {
  auto* system = Add("burst", 0, 0.5f);
  system->loop = false;
  system->duration = 0.5f;
  system->maxParticles = 12;
  system->bursts = {{0, 5}, {0.25f, 10}};
  Frame(kStep);
  EXPECT_EQ(system->particleCount(), 5);
  Frames(2, kStep);
  EXPECT_EQ(system->particleCount(), 12) << "no more than maxParticles";
  Frames(2, kStep);  // the cycle is over
  EXPECT_FALSE(system->isEmitting());
  EXPECT_TRUE(system->isPlaying()) << "while particles are left";
  Frames(3, kStep);
  EXPECT_EQ(system->particleCount(), 0);
  EXPECT_FALSE(system->isPlaying());

  // A looping cycle bursts again each time round.
  auto* looping = Add("fountain", 0, 10);
  looping->duration = 0.5f;
  looping->bursts = {{0, 1}};
  Frames(9, kStep);  // 1.125 s: the cycles starting at 0, 0.5 and 1
  EXPECT_EQ(looping->particleCount(), 3);
  EXPECT_FLOAT_EQ(looping->time(), 0.125f);
}

TEST_F(ParticleSystemTest, UnscaledSystemsGoOnWhileGameTimeStandsStill) {
  auto* scaled = Add("scaled", 8, 10);
  auto* unscaled = Add("unscaled", 8, 10);
  unscaled->useUnscaledTime = true;
  Frames(2, kStep);
  engine->SetTimeScale(0);
  Frames(3, kStep);
  EXPECT_EQ(scaled->particleCount(), 2);
  EXPECT_EQ(unscaled->particleCount(), 5);
  engine->SetTimeScale(0.5f);
  Frames(2, kStep);
  EXPECT_EQ(scaled->particleCount(), 3) << "half speed: one particle in two frames";
}

TEST_F(ParticleSystemTest, StopClearAndSimulate) {
  auto* system = Add("smoke", 8, 10);
  auto* child = Add("child smoke", 8, 10);
  child->transform().SetParent(&system->transform());
  Frames(2, kStep);
  system->Stop();
  EXPECT_FALSE(system->isPlaying());
  EXPECT_FALSE(child->isPlaying()) << "with its children";
  Frame(kStep);
  EXPECT_EQ(system->particleCount(), 2) << "no new ones; the old ones live on";
  EXPECT_FLOAT_EQ(system->particles().front().age, 0.25f);
  system->Clear(false);
  EXPECT_EQ(system->particleCount(), 0);
  EXPECT_EQ(child->particleCount(), 2);

  // One second at once, from the start: eight, spread over the second.
  system->Simulate(1, false, true);
  EXPECT_TRUE(system->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  ASSERT_EQ(system->particleCount(), 8);
  // The first came in the step of a thirtieth that reached 1/8 s, the fourth, and aged 26 steps since.
  EXPECT_NEAR(system->particles().front().age, 26.0f / 30, 1e-3);
  // Without restart it adds to where it is; the frame's own simulation goes on too.
  system->Simulate(0.25f, false, false);
  EXPECT_EQ(system->particleCount(), 10);
  Frame(kStep);
  EXPECT_EQ(system->particleCount(), 11);

  system->Play();
  Frame(kStep);
  EXPECT_EQ(system->particleCount(), 12) << "Play while playing does not start over";
}

TEST_F(ParticleSystemTest, GravityPullsAlongWorldY) {
  auto* system = Add("rain", 0, 10, 0);
  system->gravityModifier = 1;
  system->bursts = {{0, 1}};
  system->transform().localRotation = Quaternion::Euler(0, 0, 90);  // local space, turned: gravity stays world down
  Frames(3, kStep);
  // Two steps after its emission: v = -9.81 * 0.25, y = -9.81 * (0.125 + 0.25) * 0.125.
  const Vector3 world = system->transform().rotation() * system->particles().front().position;
  EXPECT_NEAR(world.y, -9.81f * 0.375f * 0.125f, 1e-4);
  EXPECT_NEAR(world.x, 0, 1e-5);
}

TEST_F(ParticleSystemTest, ShapesPlaceAndAimTheParticles) {
  const struct {
    ParticleSystemShapeType shape;
  } cases[] = {{ParticleSystemShapeType::Sphere}, {ParticleSystemShapeType::Cone}, {ParticleSystemShapeType::Box}};
  for (const auto& c : cases) {
    auto* system = Add("shape", 0, 10, 1);
    system->shapeType = c.shape;
    system->shapeRadius = 2;
    system->shapeAngle = 30;
    system->shapeBoxSize = {2, 4, 6};
    system->bursts = {{0, 200}};
    system->Simulate(0.001f, false, true);
    ASSERT_EQ(system->particleCount(), 200);
    for (const auto& p : system->particles()) {
      const Vector3 start = p.position - p.velocity * p.age;
      const Vector3 direction = p.velocity.normalized();
      switch (c.shape) {
        case ParticleSystemShapeType::Sphere:
          EXPECT_LE(start.magnitude(), 2.0001f);
          EXPECT_GE(Vector3::Dot(direction, start.normalized()), 0.999f) << "outwards";
          break;
        case ParticleSystemShapeType::Cone:
          EXPECT_NEAR(start.z, 0, 1e-5);
          EXPECT_LE(std::hypot(start.x, start.y), 2.0001f);
          EXPECT_GE(direction.z, std::cos(30 * 3.14159265f / 180) - 1e-4f) << "within the cone's angle";
          break;
        case ParticleSystemShapeType::Box:
          EXPECT_LE(std::abs(start.x), 1.0001f);
          EXPECT_LE(std::abs(start.y), 2.0001f);
          EXPECT_LE(std::abs(start.z), 3.0001f);
          EXPECT_EQ(direction, (Vector3{0, 0, 1}));
          break;
      }
    }
    GameObject::Destroy(system->gameObject());
  }
}

TEST_F(ParticleSystemTest, DrawsCameraFacingQuadsColouredAndSizedOverTheirLife) {
  AddCamera("camera")->transform().localRotation = Quaternion::Euler(0, 0, 90);  // rolled a quarter turn
  auto* system = Add("glow", 0, 1, 0);
  system->bursts = {{0, 1}};
  system->startSize = 2;
  system->startColor = {1, 0.5f, 1, 1};
  system->colorOverLifetime.keys = {{0, {1, 1, 1, 1}}, {1, {0, 1, 1, 0}}};
  system->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
  Frames(3, kStep);  // a quarter of its life
  Render();
  ASSERT_EQ(device->draws().size(), 1u);
  auto quad = DrawnVertices(0);
  ASSERT_EQ(quad.size(), 4u);
  // Size 2 * 0.75 = 1.5; the camera's right is world +y, its up world -x.
  const Vector3 expected[4] = {{0.75f, -0.75f, 0}, {0.75f, 0.75f, 0}, {-0.75f, 0.75f, 0}, {-0.75f, -0.75f, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(quad[i].x, expected[i].x, 1e-5) << i;
    EXPECT_NEAR(quad[i].y, expected[i].y, 1e-5) << i;
    EXPECT_EQ(quad[i].color, (Color32{191, 128, 255, 191})) << i;
  }
}

TEST_F(ParticleSystemTest, SystemsOfOneMaterialShareADrawCallUnlessSomethingDrawsBetween) {
  AddCamera("camera");
  auto* far = Add("far", 8, 10);
  far->transform().localPosition = {0, 0, 5};
  auto* near = Add("near", 8, 10);
  near->transform().localPosition = {0, 0, -5};
  Frames(2, kStep);
  Render();
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].indexCount, 4u * 6);

  // A transparent quad between them in the back-to-front order splits the run.
  AddQuad("between", MaterialOf("Unlit/Transparent Colored", Solid(0, 0, 255)), {});
  Render();
  ASSERT_EQ(device->draws().size(), 3u);
  EXPECT_EQ(device->draws()[0].indexCount, 2u * 6);
  EXPECT_EQ(device->draws()[1].indexCount, 6u);
  EXPECT_EQ(device->draws()[2].indexCount, 2u * 6);
}

}  // namespace

TEST_F(ParticleSystemTest, LocalParticlesScaleWithTheirHierarchyAndVanishAtZero) {
  AddCamera("camera");
  GameObject* holder = GameObject::Create("holder");
  auto* system = Add("glow", 0, 1, 0);
  system->gameObject()->transform().SetParent(&holder->transform());
  system->bursts = {{0, 1}};
  system->startSize = 2;
  Frames(1, kStep);

  // Half scale: a quad of 1 instead of 2; zero: a quad of no size, so nothing shows.
  for (float scale : {0.5f, 0.0f}) {
    holder->transform().localScale = {scale, scale, scale};
    Render();
    ASSERT_EQ(device->draws().size(), 1u) << scale;
    auto quad = DrawnVertices(0);
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_NEAR(quad[1].x - quad[0].x, 2 * scale, 1e-5) << scale;
    EXPECT_NEAR(quad[2].y - quad[1].y, 2 * scale, 1e-5) << scale;
  }
}
