// The effects and behaviours as scripts meet them, in a real Lua state
// started the way the player starts it: animation events through
// AnimatorEvent into aimgr.Call, and components added and set by name.
#include <gtest/gtest.h>

#include "effects/AnimationHooks.h"
#include "effects/ImageEffects.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationJson.h"
#include "script/ScriptHostFixture.h"

namespace {

const char* kGame = R"(
calls = {}
aimgr = {}
function aimgr.Call(guid, id) calls[#calls + 1] = guid .. ":" .. tostring(id) .. ":" .. type(id) end
function noted() return table.concat(calls, "|") end
function game_main() end
game = {}
function game.Main(startType) started = startType end
)";

class ScriptHooksTest : public testing_support::ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }
};

TEST_F(ScriptHooksTest, AnimationEventsReachAimgrCallOnlyOnceAScriptEnabledTheHook) {
  auto* actor = engine::GameObject::Create("actor");
  std::string error;
  auto clip = engine::ParseAnimationClip(R"({ "name": "attack", "wrapMode": "Loop", "length": 1,
      "events": [ { "time": 0.5, "function": "Call", "int": 7 } ] })",
                                         error);
  ASSERT_TRUE(clip) << error;
  auto* animation = actor->AddComponent<engine::Animation>();
  animation->SetClip(clip);
  auto* hook = actor->AddComponent<Holmfast::AnimatorEvent>();
  Frames(2, 0.3);
  EXPECT_FALSE(hook->enabled()) << "off when created";
  EXPECT_EQ(Eval("noted()"), "") << "passed 0.5 s while off";
  Run(R"(
    local hook = Engine.GameObject.Find("actor"):GetComponent("Holmfast.AnimatorEvent")
    hook.ObjectGuid = "npc-42"
    hook.enabled = true
  )");
  Frames(4, 0.3);  // 0.6 .. 1.8 s: the event of the second loop
  EXPECT_EQ(Eval("noted()"), "npc-42:7:number");
  hook->Call(9);
  EXPECT_EQ(Eval("noted()"), "npc-42:7:number|npc-42:9:number");
}

TEST_F(ScriptHooksTest, ScriptsAddEffectsAndSetTheirParametersByName) {
  Run(R"(
    local cam = Engine.GameObject.New("cam")
    cam:AddComponent("Engine.Camera")
    local blur = cam:AddComponent("Holmfast.DirectionalBlur")
    blur.Quality = Holmfast.DirectionalBlur.BlurQuality.Custom
    blur.Samples = 9
    local film = cam:AddComponent("Holmfast.OldMovie")
    film.XYSpeed = Engine.Vector4.New(1, 2, 3, 4)
    film.SepiaColor = Engine.Color.New(1, 0.5, 0.25, 1)
    Holmfast.ParticleSystemUnscaledDeltaTime.isChangeSpeed = true
  )");
  auto* cam = engine::GameObject::Find("cam");
  ASSERT_TRUE(cam);
  auto* blur = cam->GetComponent<Holmfast::DirectionalBlur>();
  ASSERT_TRUE(blur);
  EXPECT_EQ(blur->sampleCount(), 9);
  auto* film = cam->GetComponent<Holmfast::OldMovie>();
  ASSERT_TRUE(film);
  EXPECT_EQ(film->XYSpeed.w, 4);
  EXPECT_EQ(film->SepiaColor.b, 0.25f);
  EXPECT_TRUE(Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed());
  Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed() = false;
}

}  // namespace
