// The scene behaviours frame by frame on the manual clock: motion, the
// lightning line, afterimages, trails, the flash that an animation drives,
// animation and particles that ignore the time scale, and the small hooks.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/Afterimages.h"
#include "effects/AnimationHooks.h"
#include "effects/Flash.h"
#include "effects/ImageEffects.h"
#include "effects/LightingChain.h"
#include "effects/SceneMarkers.h"
#include "effects/SceneMotion.h"
#include "engine/anim/AnimationJson.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

using SceneBehaviourTest = testing_support::EngineFixture;

// The live afterimages, oldest first.
std::vector<Holmfast::GhostItem*> GhostItems() {
  // Destroyed objects can still be in the engine's list, so each is asked whether it is alive
  // before its component is looked up. The order is that of the list. The pointers are not owned
  // and go stale once a ghost is destroyed, so take a new list after running frames.
  std::vector<Holmfast::GhostItem*> items;
  for (auto& object : engine::Engine::Current().objects())
    if (auto* item = object->IsAlive() ? object->GetComponent<Holmfast::GhostItem>() : nullptr) items.push_back(item);
  return items;
}
// Counts one for each copied mesh, not one for each set: a body of two renderers adds two at a
// time.
int Ghosts() { return static_cast<int>(GhostItems().size()); }

// A failure is reported at these lines and not at the caller's, so wrap calls in SCOPED_TRACE if a
// test comes to use many.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(SceneBehaviourTest, TranslationSlidesForItsTimeThenStaysAndStartsOverWhenEnabledAgain) {
  auto* object = GameObject::Create("slider");
  object->transform().localPosition = {1, 5, 1};
  auto* slide = object->AddComponent<Holmfast::Translation>();
  // One physics step of 0.02 s a frame.
  Frame(0.02);
  // The defaults move the object down by one unit a second, so one step of 0.02 s takes y from 5
  // to 4.98.
  EXPECT_NEAR(object->transform().localPosition.y, 5 - 0.02f, 1e-5f);
  EXPECT_EQ(object->transform().localPosition.x, 1) << "only y by default";
  // With the first frame this makes 150 steps or 3 s, a full second longer than the slide lasts.
  Frames(149, 0.02);
  // A hundred moves end at y 3.00 and ninety-nine at 3.02. The tolerance of 0.021 lets both pass
  // but not ninety-eight.
  const float stopped = object->transform().localPosition.y;
  // 2 s of 0.02 s steps: 99 or 100 moves, as the sum of the steps rounds.
  EXPECT_NEAR(stopped, 5 - 0.02f * 100, 0.021f);
  Frames(20, 0.02);
  // Compared exactly: even a tiny further move would show.
  EXPECT_EQ(object->transform().localPosition.y, stopped) << "afterwards it stays put";
  slide->SetEnabled(false);
  slide->SetEnabled(true);
  Frame(0.02);
  // Had the slide gone on from where it stopped, y would now be near 2.98 and not 4.98.
  EXPECT_NEAR(object->transform().localPosition.y, 5 - 0.02f, 1e-5f) << "from its starting position again";
}

TEST_F(SceneBehaviourTest, PosChangeTurnsByDegreesAFrameAndBobsBySineOfTheGameTime) {
  auto* object = GameObject::Create("bob");
  object->transform().localPosition = {0, 2, 0};
  auto* change = object->AddComponent<Holmfast::PosChange>();
  // Leaves the turn about y alone, so the result can be checked with a single vector.
  change->IsRotX = change->IsRotZ = false;
  change->RotAngle = {0, 90, 0};
  change->TranSpeed = {1, 2, 1};
  change->TranOffset = {1, 0.5f, 1};
  Frame(0.25);
  Frame(0.25);
  // Two frames of 90 degrees about y, whatever the frame time.
  ExpectNear(object->transform().localRotation * Vector3{1, 0, 0}, {-1, 0, 0});
  // After two frames of 0.25 s the game time is 0.5 s, so y is 2 + sin(0.5 * 2) * 0.5, about 2.42.
  // The sine is added to the starting height and not to the last position, or the bob would drift.
  EXPECT_NEAR(object->transform().localPosition.y, 2 + std::sin(0.5f * 2) * 0.5f, 1e-4f);
}

TEST_F(SceneBehaviourTest, LookAtCamFacesTheCameraPlaneAndFovFollowsTheScale) {
  auto* cameraObject = GameObject::Create("camera");
  cameraObject->transform().localRotation = engine::Quaternion::Euler(0, 90, 0);
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  auto* board = GameObject::Create("board");
  // Board and camera both stand at the origin, so there is no direction from one to the other. The
  // result can come only from the camera's rotation.
  board->AddComponent<Holmfast::LookAtCam>()->toLookAtCam = camera;
  Frame();
  // The board has to look straight against the camera's view direction while its up stays the
  // world's up.
  const Vector3 cameraForward = cameraObject->transform().rotation() * Vector3{0, 0, 1};
  ExpectNear(board->transform().rotation() * Vector3{0, 0, 1}, cameraForward * -1);
  ExpectNear(board->transform().rotation() * Vector3{0, 1, 0}, {0, 1, 0});

  auto* rig = GameObject::Create("rig");
  auto* lens = GameObject::Create("lens");
  // The camera is on a child and the Fov on its parent, which has to find it below itself.
  lens->transform().SetParent(&rig->transform());
  auto* rigCamera = lens->AddComponent<engine::Camera>();
  rig->AddComponent<Holmfast::Fov>();
  // The y scale times ten is the field of view in degrees: 4.5 gives 45 and, further down, 6 gives
  // 60. The other two axes stay at 1 and do not count.
  rig->transform().localScale = {1, 4.5f, 1};
  Frame();
  EXPECT_FLOAT_EQ(rigCamera->fieldOfView, 45);
  rig->transform().localScale.y = 6;
  Frame();
  EXPECT_FLOAT_EQ(rigCamera->fieldOfView, 60);
}

TEST_F(SceneBehaviourTest, TheLightningLineHasSeventeenPointsFromStartToEndAndHoldsWhilePaused) {
  auto* from = GameObject::Create("from");
  auto* to = GameObject::Create("to");
  from->transform().localPosition = {-5, 0, 0};
  to->transform().localPosition = {5, 1, 0};
  auto* bolt = GameObject::Create("bolt");
  auto* line = bolt->AddComponent<engine::LineRenderer>();
  auto* chain = bolt->AddComponent<Holmfast::LightingChain>();
  chain->SetStart(&from->transform());
  chain->SetEnd(&to->transform());
  Frame();
  // Each round of splitting doubles the segments and halves the displacement: 15, 7.5, 3.75 and
  // 1.875 make four rounds, hence 16 segments and 17 points. The largest possible offset is half
  // their sum, 14.06, which is why the loop below can ask for less than 15.
  ASSERT_EQ(line->positionCount(), 17) << "16 segments with the defaults";
  EXPECT_EQ(line->GetPosition(0), (Vector3{-5, 0, 0}));
  EXPECT_EQ(line->GetPosition(16), (Vector3{5, 1, 0}));
  // Every midpoint is at most half the displacement sums (15/2 + 7.5/2 + ...) off the straight line per axis.
  for (int i = 0; i < 17; ++i) EXPECT_LT(std::abs(line->GetPosition(i).z), 15.0f) << i;
  // Point 8 is the midpoint of the whole line, set by the first split with the largest
  // displacement. Two random bolts are therefore very unlikely to agree there.
  const Vector3 middle = line->GetPosition(8);
  Frame();
  EXPECT_NE(line->GetPosition(8), middle) << "a fresh bolt every frame";
  const Vector3 held = line->GetPosition(8);
  // With a time scale of 0 frames still run but game time stands still, so any change of the line
  // would show that the chain ignores the pause.
  engine::Time::SetTimeScale(0);
  Frames(3);
  EXPECT_EQ(line->GetPosition(8), held) << "a paused game keeps the last bolt";

  // The game has to run again, since the chain makes no new bolt while paused and the changes
  // below would not be seen.
  engine::Time::SetTimeScale(1);
  chain->detail = 20;  // above the displacement: one segment
  GameObject::Destroy(to);
  // Two frames, so that at least one bolt is made after the end object has gone.
  Frame();
  Frame();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), (Vector3{0, 0, 0})) << "a missing end stands at the origin";
}

TEST_F(SceneBehaviourTest, AnAfterimageSetEveryTenthOfASecondOfMovementEachGoneAfterTwoSeconds) {
  auto* body = GameObject::Create("body");
  auto* part = GameObject::Create("arm");
  part->transform().SetParent(&body->transform());
  auto* hidden = GameObject::Create("hidden");
  hidden->transform().SetParent(&body->transform());
  // Switched off before Shadows is added, so the part is already inactive when the renderers are
  // gathered.
  hidden->SetActive(false);
  for (auto* o : {body, part, hidden}) {
    auto* skinned = o->AddComponent<engine::SkinnedMeshRenderer>();
    // An empty mesh is enough because this test counts ghosts and reads their materials but draws
    // nothing.
    skinned->sharedMesh = std::make_shared<engine::Mesh>();
  }
  body->transform().localPosition = {1, 0, 0};
  auto* shadows = body->AddComponent<Holmfast::Shadows>();
  shadows->color = {1, 0, 0, 0.5f};
  // Shadows gathers its renderers in this first frame: body and arm, but not the hidden part.
  Frame(0.05);
  ASSERT_EQ(shadows->smRender.size(), 2u) << "the active part of the hierarchy";
  ASSERT_TRUE(shadows->ghostShader);
  EXPECT_EQ(shadows->ghostShader->name(), "TRQ/Shadow");
  // Standing: nothing.
  Frames(10, 0.05);
  EXPECT_EQ(Ghosts(), 0);
  // Moving 0.1 every 0.05 s frame for 1 s: a set every 0.1 s, 0.2 apart.
  for (int i = 0; i < 20; ++i) {
    body->transform().localPosition.x += 0.1f;
    Frame(0.05);
  }
  // Ten sets in one second, each with a ghost for the body and one for the arm.
  EXPECT_EQ(Ghosts(), 2 * 10);
  auto ghosts = GhostItems();
  const float lastX = ghosts.back()->gameObject()->transform().position().x;
  // Each set adds two ghosts, so the last of 20 is at index 19 and its counterpart in the set
  // before at index 17, which is size - 3. The sets are two frames apart, and two moves of 0.1
  // make the distance of 0.2.
  const float earlierX = ghosts[ghosts.size() - 3]->gameObject()->transform().position().x;
  EXPECT_NEAR(lastX - earlierX, 0.2f, 1e-4f);
  auto* ghost = ghosts.back();
  // Kept to look at the same ghost's colour again after more frames have passed.
  auto material = ghost->meshRenderer->sharedMaterial();
  EXPECT_EQ(material->shader()->name(), "TRQ/Shadow");
  EXPECT_EQ(ghost->duration, 2);
  // Standing again: all fade and are gone 2 s after their making.
  Frames(20, 0.05);
  // One second after the last move the latest ghosts have half their 2 s left, so some must still
  // be there.
  EXPECT_GT(Ghosts(), 0);
  // The ghost's alpha starts from the 0.5 set on Shadows. Below 0.4 means that at least a fifth of
  // it has faded.
  EXPECT_LT(material->color().a, 0.5f * 0.8f) << "fading";
  // Brings the time since the last move to 2.25 s, past the life of even the youngest ghost.
  Frames(25, 0.05);
  EXPECT_EQ(Ghosts(), 0);
}

TEST_F(SceneBehaviourTest, AGhostsAlphaShrinksByItsRemainingShareEveryFrame) {
  auto* object = GameObject::Create("ghost");
  // A Ref turns false once its object is destroyed, so it can be tested at the end where the raw
  // pointer could not.
  engine::Ref<GameObject> ghost(object);
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  material->SetColor({1, 1, 1, 1});
  renderer->SetSharedMaterial(material);
  auto* item = object->AddComponent<Holmfast::GhostItem>();
  item->duration = 1;
  // This is a point in game time, not a span. Frames of 0.25 s, which floats hold exactly, end at
  // 0.25, 0.5 and 0.75 and leave 1, 0.75 and 0.5 of the duration of 1.
  item->deleteTime = 1.25;
  item->meshRenderer = renderer;
  Frame(0.25);  // 1 left
  Frame(0.25);  // 0.75 left
  Frame(0.25);  // 0.5 left
  // The alpha is multiplied by 1, then 0.75, then 0.5, which gives 0.375. Setting it to the
  // remaining share instead would give 0.5.
  EXPECT_NEAR(material->color().a, 0.75f * 0.5f, 1e-5f) << "the factors multiply";
  // These two frames bring the clock to 1.25, just when the ghost is due, and one more takes it
  // safely past.
  Frames(2, 0.25);
  Frame(0.25);
  EXPECT_FALSE(ghost);
}

TEST_F(SceneBehaviourTest, TrailsAreClearedWhenEnabledOrDisabledAndAnObjectWithoutThemLosesTheComponent) {
  auto* bare = GameObject::Create("bare");
  bare->AddComponent<Holmfast::TrailRendererClear>();
  Frame();
  // The component removes itself from an object that has no trail, while the object stays.
  EXPECT_EQ(bare->GetComponent<Holmfast::TrailRendererClear>(), nullptr);

  auto* effect = GameObject::Create("effect");
  auto* child = GameObject::Create("spark");
  child->transform().SetParent(&effect->transform());
  auto* trail = child->AddComponent<engine::TrailRenderer>();
  // Far below the step of 1 per frame, so each move is long enough to add a point to the trail.
  trail->minVertexDistance = 0.01f;
  auto* clear = effect->AddComponent<Holmfast::TrailRendererClear>();
  for (int i = 0; i < 5; ++i) {
    // Only the parent moves. The trail is on its child and grows because the child is carried
    // along.
    effect->transform().localPosition.x += 1;
    Frame();
  }
  ASSERT_GT(trail->positionCount(), 1);
  clear->SetEnabled(false);
  // Cleared at the moment of disabling, with no frame in between.
  EXPECT_EQ(trail->positionCount(), 0);
  effect->transform().localPosition.x += 1;
  Frame();
  // Makes sure that the trail has grown again while the component was off. Otherwise the check
  // after enabling would pass without anything being cleared.
  ASSERT_GT(trail->positionCount(), 0);
  clear->SetEnabled(true);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(SceneBehaviourTest, AnimationAndParticlesMoveOnWhileTheGameIsPaused) {
  auto* object = GameObject::Create("hud");
  auto* animation = object->AddComponent<engine::Animation>();
  auto clip = std::make_shared<engine::AnimationClip>("pulse", 0.0f);
  // The value equals the clip's time in seconds, so the x position tells directly where the clip
  // stands.
  clip->AddCurve({"", "", "localPosition.x", engine::AnimationCurve::Linear(0, 0, 4, 4)});
  clip->wrapMode = engine::AnimationWrapMode::Loop;
  animation->AddClip(clip, "pulse");
  // The clip must not start by itself: it is played by hand after the component has had a frame to
  // start.
  animation->playAutomatically = false;
  object->AddComponent<Holmfast::AnimationIgnoreTimeScale>();
  Frame();
  animation->Play("pulse");
  // From here on scaled time stands still, so whatever progress the clip makes comes from unscaled
  // time.
  engine::Time::SetTimeScale(0);
  Frame(0.125);
  Frame(0.125);
  // The unscaled seconds go onto the normalised time: a quarter of the 4 s clip.
  EXPECT_NEAR(animation->GetState("pulse")->normalizedTime(), 0.25f, 1e-4f);
  // A normalised time of 0.25 in a 4 s clip is its first second, where the curve gives 1.
  EXPECT_NEAR(object->transform().localPosition.x, 1, 1e-3f);

  auto* sparks = GameObject::Create("sparks");
  auto* particles = sparks->AddComponent<engine::ParticleSystem>();
  particles->emissionRate = 100;
  sparks->AddComponent<Holmfast::ParticleSystemUnscaledDeltaTime>();
  Frames(3, 0.1);
  EXPECT_EQ(particles->particleCount(), 0) << "paused and not asked to ignore it";
  // The switch is static, shared by all components of this class, and not a setting of this one
  // object.
  Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed() = true;
  Frames(3, 0.1);
  // At 100 a second, 0.3 s of unscaled time is worth about 30 particles. Asking for more than 10
  // leaves room for how emission rounds.
  EXPECT_GT(particles->particleCount(), 10);
  // The static switch outlives this test and would change how particles behave in later ones.
  Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed() = false;
}

TEST_F(SceneBehaviourTest, AnimationIgnoreTimeScaleWithoutAnimationLogsItsMistake) {
  GameObject::Create("wrong")->AddComponent<Holmfast::AnimationIgnoreTimeScale>();
  Frame();
  EXPECT_TRUE(Logged(engine::LogType::Error, "AnimationIgnoreTimeScale脚本挂载错误，挂载在了没有 Animation 组件的物体上"));
}

TEST_F(SceneBehaviourTest, TheFlashClipDrivesTheBloomOfTheCameraAbove) {
  // The clip names its target class as the text "Holmfast.Flash". The class has to be registered
  // for the animation to find the component by that name.
  Holmfast::RegisterHostClasses();
  auto* cameraObject = GameObject::Create("camera");
  cameraObject->AddComponent<engine::Camera>();
  auto* bloom = cameraObject->AddComponent<Holmfast::Bloom>();
  bloom->threshold = 0.9f;
  auto* flashObject = GameObject::Create("flash");
  // Flash looks for the Bloom on the objects above it, so it must hang below the camera.
  flashObject->transform().SetParent(&cameraObject->transform());
  std::string error;
  // Each key is a time and a value: the threshold goes from 0.9 to 0.1 in one second, which is 0.9
  // - 0.8 * t.
  auto clip = engine::ParseAnimationClip(R"({ "name": "flare", "wrapMode": "Once", "length": 1,
      "curves": [ { "component": "Holmfast.Flash", "property": "threshold", "keys": [[0, 0.9], [1, 0.1]] } ] })",
                                         error);
  ASSERT_TRUE(clip) << error;
  auto* animation = flashObject->AddComponent<engine::Animation>();
  animation->AddClip(clip, "flare");
  // With automatic play off, the clip can be running after the first frame only because Flash
  // started it.
  animation->playAutomatically = false;
  auto* flash = flashObject->AddComponent<Holmfast::Flash>();
  flash->aName = "flare";
  Frame(0.25);
  EXPECT_TRUE(animation->IsPlaying("flare")) << "the flash plays its clip";
  EXPECT_EQ(flash->bloom.get(), bloom);
  // The clip writes the flash's threshold after the update; the bloom has it a frame later.
  Frame(0.25);
  // The clip now stands at 0.5 s, but the bloom holds the value for 0.25 s, which is 0.7. In the
  // next frame it gets 0.5, the value for 0.5 s.
  EXPECT_NEAR(bloom->threshold, 0.9f - 0.8f * 0.25f, 1e-4f);
  Frame(0.25);
  EXPECT_NEAR(bloom->threshold, 0.9f - 0.8f * 0.5f, 1e-4f);

  // Two ways to go wrong: this object has an Animation and a clip name but no bloom above it, and
  // the one further down has been given nothing at all. Both components must switch themselves
  // off.
  auto* lone = GameObject::Create("lone");
  lone->AddComponent<engine::Animation>();
  auto* orphan = lone->AddComponent<Holmfast::Flash>();
  orphan->aName = "flare";
  auto* unnamed = GameObject::Create("unnamed")->AddComponent<Holmfast::Flash>();
  Frame();
  Frame();
  EXPECT_FALSE(orphan->enabled()) << "no bloom above it";
  EXPECT_FALSE(unnamed->enabled());
  EXPECT_TRUE(Logged(engine::LogType::Error, "闪烁效果初始化失败!"));
}

TEST_F(SceneBehaviourTest, TheSmallHooks) {
  // An event that switches on a sound.
  auto* stage = GameObject::Create("stage");
  auto* audio = stage->AddComponent<engine::AudioSource>();
  // Off beforehand, so that the check after Call() shows that the call switched it on.
  audio->SetEnabled(false);
  stage->AddComponent<Holmfast::scene_event_1006>()->Call();
  EXPECT_TRUE(audio->enabled());

  // A unit quad in the local x-y plane.
  auto* plane = GameObject::Create("plane");
  auto* renderer = plane->AddComponent<engine::MeshRenderer>();
  plane->AddComponent<Holmfast::PlaneMesh>();
  Frame();
  // The mesh is read through this pointer next, so a missing one has to end the test here.
  ASSERT_TRUE(renderer->mesh);
  EXPECT_EQ(renderer->mesh->vertices(), (std::vector<Vector3>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}));
  // Both triangles go round the same way, from (0, 0) over (1, 1) to (0, 1) and from (0, 0) over
  // (1, 0) to (1, 1), so they face the same side. Turning one of them round would hide half the
  // quad when back faces are culled.
  EXPECT_EQ(renderer->mesh->GetTriangles(0), (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));

  // The reflection box.
  auto* box = GameObject::Create("box");
  box->transform().localPosition = {1, 2, 3};
  box->transform().localScale = {4, 2, 6};
  auto land = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  auto* refl = GameObject::Create("land")->AddComponent<Holmfast::InfoToReflMaterial>();
  refl->boundingBox = box;
  refl->land = land;
  Frame();
  // The corners are the position minus and plus half the scale. On x that is 1 - 2 = -1 and 1 + 2
  // = 3, on z 3 - 3 = 0 and 3 + 3 = 6. The fourth component stays 0.
  EXPECT_EQ(land->GetVector("_BBoxMin"), (engine::Vector4{-1, 1, 0, 0}));
  EXPECT_EQ(land->GetVector("_BBoxMax"), (engine::Vector4{3, 3, 6, 0}));
  EXPECT_EQ(land->GetVector("_CubeMapPos"), (engine::Vector4{1, 2, 3, 0}));

  // The gyroscope tilt: a device lying flat.
  auto* view = GameObject::Create("view");
  auto* tilt = view->AddComponent<Holmfast::TuoLuoYi>();
  Frame();
  // The test never switches the gyroscope on, so the component must have done it.
  EXPECT_TRUE(engine::Input::gyroEnabled());
  // The expected tilt is this rotation with the signs of x and y turned, z set to exactly 0 and w
  // kept.
  const engine::Quaternion q = engine::Quaternion::Euler(270, 270, 0);
  EXPECT_NEAR(tilt->tem.x, -q.x, 1e-5f);
  EXPECT_NEAR(tilt->tem.y, -q.y, 1e-5f);
  EXPECT_EQ(tilt->tem.z, 0);
  EXPECT_NEAR(tilt->tem.w, q.w, 1e-5f);

  // The formation editor survives a scene change.
  auto* editor = GameObject::Create("editor");
  editor->AddComponent<Holmfast::FormationEditor>();
  // An ordinary object as the counterpart: its loss shows that the scene change really clears
  // objects, so the editor's survival means something.
  engine::Ref<GameObject> other(GameObject::Create("other"));
  // Gives the editor a frame to start before the scene is changed.
  Frame();
  engine::Engine::Current().LoadScene("next");
  // The scene change is carried out by the time this frame is over, so both objects are looked at
  // after it.
  Frame();
  EXPECT_TRUE(editor->IsAlive());
  EXPECT_FALSE(other);
}

}  // namespace
