// Scripts drive particle systems, animators and legacy animations, and
// switch skinned renderers with Util.SetSkinnedMeshRendererEnabled.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "script/ScriptHostFixture.h"

namespace {

using engine::GameObject;
using testing_support::ScriptHostFixture;

// Each test gets its own script host, whose package holds just the entry script, so the Lua
// globals a test sets, such as sparks or animator, come from its own chunks.
class AnimationBindingsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    // Main stores its argument k unchanged in the global started, so the text awaited below is
    // plain "game". Changing one means changing the other.
    Package({{"game.lua", "game = {} function game.Main(k) started = k end\n"}});
    Start();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs its scripts
    // against a host that has not started.
    ASSERT_TRUE(StartedWith("game"));
  }
};

TEST_F(AnimationBindingsTest, ScriptsPlayStopAndCountParticles) {
  // With an emission rate of 0 the burst of 4 at time 0 is the only source of particles, and a
  // lifetime of 10 outlasts the frame, so the count is exactly 4. playOnAwake can be set only
  // after AddComponent has returned, hence the Stop and Clear before Play.
  Run(R"(
    sparks = Engine.GameObject.New("sparks"):AddComponent("Engine.ParticleSystem")
    sparks.playOnAwake = false
    sparks.emissionRate, sparks.startLifetime, sparks.loop = 0, 10, false
    sparks.shapeType = Engine.ParticleSystemShapeType.Sphere
    sparks:AddBurst(0, 4)
    sparks:Stop() sparks:Clear()
    sparks:Play()
  )");
  Frame();
  EXPECT_EQ(Eval("sparks.particleCount"), "4");
  EXPECT_EQ(Eval("sparks.isPlaying"), "true");
  Run("sparks:Stop() sparks:Clear(true)");
  EXPECT_EQ(Eval("sparks.particleCount .. ' ' .. tostring(sparks.isPlaying)"), "0 false");
  // The system was just emptied, so the 4 particles counted next must come from the burst at time
  // 0 being emitted again within the simulated half second.
  Run("sparks:Simulate(0.5, false, true)");
  EXPECT_EQ(Eval("sparks.particleCount"), "4");
  EXPECT_EQ(Eval("sparks.gameObject:GetComponent('Engine.Renderer') == sparks"), "true") << "a particle system is its renderer";
}

TEST_F(AnimationBindingsTest, ScriptsSetParametersAndReadTheStateOfAnAnimator) {
  std::string error;
  // The state "shut" has no clip, while "open" plays the two-second clip "opening". The transition
  // from any state has a duration of 0, so the trigger leads to "open" without a blend that later
  // frames would have to finish.
  auto controller = engine::ParseAnimatorController(R"({
    "name": "door", "parameters": [{"name": "open", "type": "Trigger"}, {"name": "speed", "type": "Float"}],
    "clips": [{"name": "opening", "length": 2, "wrapMode": "Loop"}],
    "states": [{"name": "shut"}, {"name": "open", "clip": "opening"}],
    "anyState": [{"to": "open", "duration": 0, "conditions": [{"parameter": "open"}]}]
  })", error);
  ASSERT_TRUE(controller) << error;
  GameObject::Create("door")->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller);
  Run(R"(
    animator = Engine.GameObject.Find("door"):GetComponent("Engine.Animator")
    animator:SetTrigger("open")
    animator:SetFloat("speed", 1.5)
  )");
  // The script only sets the parameters; the transition they cause is taken when the frame runs,
  // so the state is read after it.
  Frame();
  EXPECT_EQ(Eval("animator:GetCurrentAnimatorStateInfo(0):IsName('open')"), "true");
  EXPECT_EQ(Eval("animator:GetFloat('speed')"), "1.5");
  EXPECT_EQ(Eval("animator:GetCurrentAnimatorStateInfo(0).length"), "2");
  // The list is indexed from 1, as Lua tables are, so this is the controller's first and only
  // clip.
  EXPECT_EQ(Eval("animator.runtimeAnimatorController.animationClips[1].name"), "opening");
  // No frame runs between Play and the next check, so the state must change at once. The check
  // also uses the name with its layer in front, where the earlier one used the bare state name.
  Run("animator:Play('shut') animator.speed = 0");
  EXPECT_EQ(Eval("animator:GetCurrentAnimatorStateInfo(0):IsName('Base Layer.shut')"), "true");
  // The clip is looked up by name among the controller's clips: the length is still 2 although the
  // current state "shut" plays no clip and the speed is 0.
  EXPECT_EQ(Eval("Holmfast.Util.GetAnimatorClipTime(animator, 'opening')"), "2");
}

TEST_F(AnimationBindingsTest, ScriptsPlayClipsOfTheLegacyAnimation) {
  std::string error;
  auto clip = engine::ParseAnimationClip(
      R"({"name": "spin", "wrapMode": "Loop", "curves": [{"property": "localScale.x", "keys": [[0, 1], [1, 3]]}]})",
      error);
  ASSERT_TRUE(clip) << error;
  auto* animation = GameObject::Create("spinner")->AddComponent<engine::Animation>();
  // With automatic playing off, the playing state checked below can only come from the script's
  // own call to Play.
  animation->playAutomatically = false;
  animation->AddClip(clip, "spin");
  Run(R"(
    animation = Engine.GameObject.Find("spinner"):GetComponent("Engine.Animation")
    assert(animation:Play("spin"))
  )");
  EXPECT_EQ(Eval("animation:IsPlaying('spin') and animation.isPlaying"), "true");
  EXPECT_EQ(Eval("animation:GetState('spin').clip.wrapMode == Engine.WrapMode.Loop"), "true");
  // Sample applies the pose without waiting for a frame. Half of the one-second clip lies midway
  // between the keys 1 and 3, so the scale read from C++ on the next line is 2.
  Run("animation:GetState('spin').normalizedTime = 0.5 animation:Sample()");
  EXPECT_EQ(animation->gameObject()->transform().localScale.x, 2);
  Run("animation:CrossFade('spin', 0.2) animation:Stop()");
  EXPECT_EQ(Eval("animation.isPlaying"), "false");
}

TEST_F(AnimationBindingsTest, UtilSwitchesEverySkinnedRendererBelowInactiveOnesIncluded) {
  GameObject* root = GameObject::Create("avatar");
  GameObject* hidden = GameObject::Create("hidden");
  hidden->transform().SetParent(&root->transform());
  // A search that passes over inactive objects would miss this one, and the checks on below would
  // then fail.
  hidden->SetActive(false);
  auto* top = root->AddComponent<engine::SkinnedMeshRenderer>();
  auto* below = hidden->AddComponent<engine::SkinnedMeshRenderer>();
  // This renderer lies outside the avatar's hierarchy and shows that the switch does not reach
  // beyond the given transform.
  auto* elsewhere = GameObject::Create("other")->AddComponent<engine::SkinnedMeshRenderer>();
  Run("Holmfast.Util.SetSkinnedMeshRendererEnabled(Engine.GameObject.Find('avatar').transform, false)");
  EXPECT_FALSE(top->enabled());
  EXPECT_FALSE(below->enabled());
  EXPECT_TRUE(elsewhere->enabled());
  Run("Holmfast.Util.SetSkinnedMeshRendererEnabled(Engine.GameObject.Find('avatar').transform, true)");
  EXPECT_TRUE(below->enabled());
  Run("Holmfast.Util.SetSkinnedMeshRendererEnabled(nil, false)");
}

}  // namespace
