// The effects and behaviours as scripts meet them, in a real Lua state
// started the way the player starts it: animation events through
// AnimatorEvent into aimgr.Call, components added and set by name, the
// defaults they show, and content setting them by the same names.
#include <gtest/gtest.h>

#include "effects/AnimationHooks.h"
#include "effects/ImageEffects.h"
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationJson.h"
#include "engine/assets/Content.h"
#include "script/ScriptHostFixture.h"

namespace {

// aimgr.Call notes the guid, the id and the id's Lua type, so an event's integer that arrived as
// text would show. The calls list is not cleared between checks, so later expectations include the
// earlier entries.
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

// The clip's event names the method Call, which the hook on the same object receives and passes on
// to the script's aimgr.Call together with its ObjectGuid. While the hook is disabled, the event
// ends there.
TEST_F(ScriptHooksTest, AnimationEventsReachAimgrCallOnlyOnceAScriptEnabledTheHook) {
  auto* actor = engine::GameObject::Create("actor");
  std::string error;
  // One event at 0.5 s in a looping clip of one second, so it comes round at 0.5, 1.5 and 2.5 s of
  // play.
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
  // The guid is set before the hook is enabled, so the first event passed on already carries it.
  Run(R"(
    local hook = Engine.GameObject.Find("actor"):GetComponent("Holmfast.AnimatorEvent")
    hook.ObjectGuid = "npc-42"
    hook.enabled = true
  )");
  Frames(4, 0.3);  // 0.6 .. 1.8 s: the event of the second loop
  // One entry only: the event at 0.5 s was dropped while the hook was off, not kept for later, and
  // the next one after 1.5 s would come at 2.5 s.
  EXPECT_EQ(Eval("noted()"), "npc-42:7:number");
  // A direct call takes the same way to the script as an event does, and adds a second entry.
  hook->Call(9);
  EXPECT_EQ(Eval("noted()"), "npc-42:7:number|npc-42:9:number");
}

TEST_F(ScriptHooksTest, ScriptsAddEffectsAndSetTheirParametersByName) {
  // Covers the kinds of values a script sets: an enum constant reached through its class, a
  // number, a vector, a colour, and a static property set on the class without any instance.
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
  // With Quality at Custom, the sample count is the script's own Samples value.
  EXPECT_EQ(blur->sampleCount(), 9);
  auto* film = cam->GetComponent<Holmfast::OldMovie>();
  ASSERT_TRUE(film);
  // The last of four different components shows that the whole vector arrived in order.
  EXPECT_EQ(film->XYSpeed.w, 4);
  // 0.25 has an exact binary form, so passing through Lua's doubles and back to a float allows an
  // exact comparison.
  EXPECT_EQ(film->SepiaColor.b, 0.25f);
  EXPECT_TRUE(Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed());
  // The value is static and outlives the test, so it is put back through the reference the
  // accessor returns. Otherwise later tests in the same process would start with it on.
  Holmfast::ParticleSystemUnscaledDeltaTime::isChangeSpeed() = false;
}

// Each parameter as scripts see it on a new effect, by the names scripts use.
TEST_F(ScriptHooksTest, ANewEffectShowsItsParametersDefaults) {
  // The helpers are globals so that the separate Eval calls below can reach them. new() adds
  // another component to the one object and returns it, so each expression reads a fresh instance.
  // Numbers are printed to six digits because a float such as 0.2 becomes about 0.200000003 as a
  // Lua number, and would not print as "0.2" at full precision.
  Run(R"(
    fx = Engine.GameObject.New("fx")
    function new(name) return fx:AddComponent("Holmfast." .. name) end
    function n(v) return string.format("%.6g", v) end
    function v4(v) return n(v.x) .. " " .. n(v.y) .. " " .. n(v.z) .. " " .. n(v.w) end
    function rgba(c) return n(c.r) .. " " .. n(c.g) .. " " .. n(c.b) .. " " .. n(c.a) end
  )");
  // Quality is checked both as the number 4 and against the constant Medium, which fixes the value
  // that content files write as well as the name that scripts use. Texture fields read as nil
  // until one is set. Effects with fields of the same name have their own defaults: Zoom is 0.8 on
  // OldMovie, 1 on OldMovieS and 1.5 on Rain.
  const struct Case {
    const char* expression;
    const char* value;
  } cases[] = {
      {"n(new('DirectionalBlur').Quality)", "4"},
      {"new('DirectionalBlur').Quality == Holmfast.DirectionalBlur.BlurQuality.Medium", "true"},
      {"n(new('DirectionalBlur').Samples)", "5"},
      {"n(new('DirectionalBlur').Strength)", "1"},
      {"n(new('DirectionalBlur').Angle)", "0"},
      {"new('OldMovie').Vignette", "nil"},
      {"new('OldMovie').Scratches", "nil"},
      {"new('OldMovie').Dust", "nil"},
      {"rgba(new('OldMovie').SepiaColor)", "1 1 1 1"},
      {"n(new('OldMovie').EffectAmount)", "1"},
      {"n(new('OldMovie').VignetteAmount)", "1"},
      {"v4(new('OldMovie').XYSpeed)", "10 10 10 10"},
      {"n(new('OldMovie').RandomValue)", "1"},
      {"n(new('OldMovie').Contrast)", "3"},
      {"n(new('OldMovie').Distortion)", "0.2"},
      {"n(new('OldMovie').CubicDistortion)", "0.6"},
      {"n(new('OldMovie').Zoom)", "0.8"},
      {"new('OldMovieS').Scratches", "nil"},
      {"rgba(new('OldMovieS').SepiaColor)", "0.5 0.5 0.5 1"},
      {"v4(new('OldMovieS').XYSpeed)", "10 10 10 10"},
      {"n(new('OldMovieS').Zoom)", "1"},
      {"new('Rain').RainTex1", "nil"},
      {"rgba(new('Rain').SepiaColor)", "0.5 0.5 0.5 1"},
      {"v4(new('Rain').XYSpeed)", "0.34 2.08 0 0"},
      {"n(new('Rain').Zoom)", "1.5"},
      {"n(new('Mosaic').MosaicSize)", "5"},
      {"new('SimpleNoise').noiseTexture", "nil"},
      {"n(new('SimpleNoise').xSp)", "0.01"},
      {"n(new('SimpleNoise').ySp)", "0.01"},
      {"n(new('SimpleNoise').noiseTex_S)", "0.1"},
      {"new('ScreenDistortionCos').noiseTex", "nil"},
      {"n(new('ScreenDistortionCos').distortionFreq)", "2"},
      {"n(new('ScreenDistortionCos').power)", "100"},
      {"n(new('ScreenDistortionCos').cycle)", "0"},
      {"n(new('WhiteBlack').range)", "0"},
      {"n(new('WhiteBlack').avgLit)", "0.5"},
      {"n(new('WhiteBlack').percent)", "0"},
      {"n(new('Bloom').threshold)", "0.8"},
      {"n(new('Bloom').intensity)", "1"},
      {"n(new('Bloom').spread)", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Content sets an effect's parameters by the same names; what it leaves out
// keeps its default.
TEST_F(ScriptHooksTest, ContentSetsEffectParametersByName) {
  // The fields are matched by the names scripts use. The function given last finds nothing for any
  // name it is asked for, which is enough here because these components refer to nothing outside
  // the text.
  auto root = engine::ReadObjectTemplate(R"({"name": "fx", "components": [
      {"type": "Holmfast.DirectionalBlur", "fields": {"Quality": 7, "Samples": 9, "Angle": 0.5}},
      {"type": "Holmfast.OldMovie", "fields": {"Zoom": 0.5, "Contrast": 2}},
      {"type": "Holmfast.Mosaic", "fields": {"MosaicSize": 12}},
      {"type": "Holmfast.WhiteBlack", "fields": {"avgLit": 0.25}}]})",
                                         [](std::string_view) { return nullptr; });
  ASSERT_TRUE(root);
  engine::GameObject* fx = engine::GameObject::Instantiate(*root);
  auto* blur = fx->GetComponent<Holmfast::DirectionalBlur>();
  ASSERT_TRUE(blur);
  // Content gives the enum as a plain number: 7 is Custom, and so the Samples value of 9 takes
  // effect in sampleCount.
  EXPECT_EQ(blur->Quality, Holmfast::DirectionalBlur::BlurQuality::Custom);
  EXPECT_EQ(blur->sampleCount(), 9);
  EXPECT_EQ(blur->Angle, 0.5f);
  // Strength is not named in the content, so it still has the 1 that a new effect shows; the same
  // holds for Distortion at 0.2 and percent at 0 below.
  EXPECT_EQ(blur->Strength, 1);
  auto* film = fx->GetComponent<Holmfast::OldMovie>();
  ASSERT_TRUE(film);
  EXPECT_EQ(film->Zoom, 0.5f);
  EXPECT_EQ(film->Contrast, 2);
  EXPECT_EQ(film->Distortion, 0.2f);
  EXPECT_EQ(fx->GetComponent<Holmfast::Mosaic>()->MosaicSize, 12);
  EXPECT_EQ(fx->GetComponent<Holmfast::WhiteBlack>()->avgLit, 0.25f);
  EXPECT_EQ(fx->GetComponent<Holmfast::WhiteBlack>()->percent, 0);
}

}  // namespace
