// Effects between widgets: a UIInvisibleWidget's draw call hands its render
// queue to the bound effects' materials, hides with its clip panel, lets go
// when the effect goes; Util's binding, panel and material helpers through
// real scripts; and an effect drawn between two sprites through EGL.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RenderTestScene.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "ui/BindRenderQueueToWidget.h"
#include "ui/UIInvisibleWidget.h"
#include "ui/UtilEffects.h"
#include "uikit/PixelFixture.h"
#include "uikit/UIDrawCall.h"
#include "uikit/UiFixture.h"

namespace {

using Holmfast::BindRenderQueueToWidget;
using ui_test::PixelAt;
using ui_test::Rgba;
using Holmfast::UIInvisibleWidget;

// Follows a render queue from a UIInvisibleWidget, which holds a place in its panel's depth order,
// to the materials of effects bound to it with UtilEffects::BindEffectToWidget. A frame builds the
// panel's draw calls and the render after it passes the queue on, so the tests look at state after
// one or both of these. The base fixture renders to a NullDevice, a derived one adds a Lua state
// for the Util helpers, and a pixel fixture draws real effects between two sprites.
class EffectsInUi : public ui_test::UiFixture {
 protected:
  EffectsInUi() { engine::Graphics::SetDevice(device); }
  // Undoes the constructor's SetDevice, so that Graphics does not go on using this fixture's
  // device.
  ~EffectsInUi() override { engine::Graphics::SetDevice(nullptr); }

  uikit::UISprite* Sprite(engine::GameObject* parent, const std::string& name, int depth) {
    auto* s = Child(parent, name)->AddComponent<uikit::UISprite>();
    // One atlas for all sprites made here, so neighbours in depth can share a draw call and a
    // placeholder between them is what splits the run.
    if (!atlas) atlas = OneSpriteAtlas("atlas");
    s->SetAtlas(atlas);
    s->SetSpriteName("box");
    s->SetDepth(depth);
    return s;
  }
  // Its scale is recorded when it is created, as what it shows with.
  UIInvisibleWidget* Placeholder(engine::GameObject* parent, int depth, engine::Vector3 scale = {1, 1, 1}) {
    engine::GameObject* object = Child(parent, "holder");
    // Has to precede AddComponent, because the widget takes its shown scale at that moment.
    object->transform().localScale = scale;
    auto* w = object->AddComponent<UIInvisibleWidget>();
    w->SetDepth(depth);
    w->SetDimensions(20, 20);
    return w;
  }
  // An effect object with a mesh renderer of its own material, below `parent`.
  engine::MeshRenderer* Effect(engine::GameObject* parent, const std::string& name = "effect") {
    auto* renderer = Child(parent, name)->AddComponent<engine::MeshRenderer>();
    // A new material for each effect, so a queue written to one does not show up on another.
    renderer->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored")));
    return renderer;
  }
  // One engine frame, then one render of every camera.
  void Render() {
    // The two halves are separate on purpose: the queue reaches the effect in the second, and a
    // test that wants the state in between calls Frame() alone.
    Frame();
    pipeline.Render();
  }

  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  // Declared after device because it is initialised from it; members are built in the order of
  // their declaration.
  engine::RenderPipeline pipeline{*device};
};

TEST_F(EffectsInUi, TheEffectCarriesThePlaceholdersQueueAndFollowsItOnlyWhenItChanges) {
  uikit::UISprite* below = Sprite(panel->gameObject(), "below", 1);
  UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2);
  Sprite(panel->gameObject(), "above", 3);
  engine::MeshRenderer* effect = Effect(holder->gameObject());
  effect->sortingOrder = 4;
  // Binding resets the sorting order at once, here from 4 to 0, since another order could outrank
  // the queue.
  Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), effect->gameObject());
  EXPECT_EQ(effect->sortingOrder, 0) << "the queue alone places it";
  Render();
  // The placeholder splits the sprites' run: three draw calls, its own in the middle.
  ASSERT_EQ(panel->drawCalls().size(), 3u);
  ASSERT_NE(holder->drawCall(), nullptr);
  // Queues count up from 3000 by one per draw call, so the placeholder, second of three, gets
  // 3001.
  EXPECT_EQ(holder->drawCall()->renderQueue(), 3001);
  EXPECT_EQ(effect->sharedMaterial()->renderQueue(), 3001);

  // The depths now run holder 2, above 3, below 5, which moves the placeholder from second place
  // to first and its queue from 3001 to 3000.
  below->SetDepth(5);  // now the placeholder's draw call comes first
  Frame();
  EXPECT_EQ(effect->sharedMaterial()->renderQueue(), 3001) << "rewritten when its draw call renders, not before";
  pipeline.Render();
  EXPECT_EQ(holder->drawCall()->renderQueue(), 3000);
  EXPECT_EQ(effect->sharedMaterial()->renderQueue(), 3000);

  // An unchanged queue writes nothing: a value set by hand stays.
  effect->sharedMaterial()->SetRenderQueue(1234);
  // The write follows a change of the draw call's queue, not each render. A queue set by hand
  // therefore lasts until the placeholder next changes its place in the order.
  Render();
  Render();
  EXPECT_EQ(effect->sharedMaterial()->renderQueue(), 1234);
}

TEST_F(EffectsInUi, CopiedMaterialsLeaveTheSharedOneAlone) {
  UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2);
  // With this on, the effect gets a copy of its material and the queue is written to the copy.
  // Written to the shared material, it would also move the other renderer, which is bound to
  // nothing.
  holder->IsCopyMaterials = true;
  auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  engine::MeshRenderer* effect = Effect(holder->gameObject());
  effect->SetSharedMaterial(shared);
  engine::MeshRenderer* other = Effect(panel->gameObject(), "other");
  other->SetSharedMaterial(shared);
  Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), effect->gameObject());
  Render();
  EXPECT_NE(effect->sharedMaterial(), shared);
  EXPECT_EQ(effect->sharedMaterial()->renderQueue(), holder->drawCall()->renderQueue());
  EXPECT_EQ(shared->renderQueue(), engine::RenderQueue::Transparent) << "the other renderer keeps its queue";
}

TEST_F(EffectsInUi, ATriggerHidePlaceholderScalesToZeroOutsideItsClipPanelAndBack) {
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  // Centre and size, so the clip edges lie 50 units from the centre on each side.
  panel->SetClipRange({0, 0, 100, 100});
  // 20 units square at twice the panel's scale: its corners 20 units from its centre.
  UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2, {2, 2, 1});
  EXPECT_FALSE(holder->enabled()) << "disabled until shown";
  holder->IsTriggerHide = true;
  std::vector<bool> told;
  holder->SetRenderingAction = [&told](bool on) { told.push_back(on); };
  // Binding the first effect enables the widget, which reports true straight away, with no frame
  // in between.
  Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), Effect(holder->gameObject())->gameObject());
  EXPECT_EQ(told, std::vector<bool>{true}) << "shown";
  told.clear();

  // The list in a step holds the callback values of that step alone, since told is cleared after
  // each one; an empty list means no change was reported. The step at 40 shows that the bounds are
  // taken at the recorded scale: at the zero scale of a hidden placeholder its corners would all
  // fall on x 40, inside the edge at 50, and it would wrongly come back.
  struct Step {
    float x;
    bool rendering;
    std::vector<bool> told;
  } steps[] = {
      {29, true, {}},        // the right corners at 49
      {30, true, {}},        // at 50: the bounds count as inside
      {31, false, {false}},  // one unit out
      {40, false, {}},       // still out: told once
      {0, true, {true}},     // back in
  };
  for (const Step& step : steps) {
    holder->transform().localPosition = {step.x, 0, 0};
    Render();
    EXPECT_EQ(holder->rendering(), step.rendering) << step.x;
    // Hiding is a scale of zero, which also collapses the effect below the placeholder. Coming
    // back restores the recorded 2, 2, 1 and not a scale of one.
    const engine::Vector3 scale = step.rendering ? engine::Vector3{2, 2, 1} : engine::Vector3{0, 0, 0};
    EXPECT_EQ(holder->transform().localScale, scale) << step.x;
    EXPECT_EQ(told, step.told) << step.x;
    told.clear();
  }
}

TEST_F(EffectsInUi, WithoutTriggerHideThePlaceholderRendersWhileItHasADrawCall) {
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({0, 0, 100, 100});
  UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2);
  Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), Effect(holder->gameObject())->gameObject());
  // IsTriggerHide was left unset, so the clip region plays no part in whether the placeholder
  // renders.
  holder->transform().localPosition = {500, 0, 0};  // far outside the clip region
  Render();
  EXPECT_TRUE(holder->rendering());
  EXPECT_EQ(holder->transform().localScale, (engine::Vector3{1, 1, 1}));
  // Losing the draw call hides the placeholder by zero scale even though it is not set to
  // trigger-hide.
  panel->SetEnabled(false);  // no panel, no draw call
  Render();
  EXPECT_FALSE(holder->rendering());
  EXPECT_EQ(holder->transform().localScale, (engine::Vector3{0, 0, 0}));
}

TEST_F(EffectsInUi, ThePlaceholderDisablesItselfWhenItsLastEffectLetsGo) {
  struct Case {
    const char* how;
    void (*letGo)(engine::GameObject* effect);
  } cases[] = {
      {"object deactivated", [](engine::GameObject* effect) { effect->SetActive(false); }},
      {"binding disabled",
       [](engine::GameObject* effect) { effect->GetComponent<BindRenderQueueToWidget>()->SetEnabled(false); }},
      {"object destroyed", [](engine::GameObject* effect) { engine::Engine::Current().Destroy(effect); }},
  };
  for (const Case& c : cases) {
    UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2);
    int told = 0;
    // Counts calls whatever their value, as neither a show nor a hide may be reported when the
    // effect lets go.
    holder->SetRenderingAction = [&told](bool) { ++told; };
    engine::GameObject* effect = Effect(holder->gameObject())->gameObject();
    Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), effect);
    Render();
    ASSERT_EQ(holder->childCount(), 1) << c.how;
    ASSERT_TRUE(holder->enabled()) << c.how;
    // Binding has already reported a show, so the count starts again just before the effect goes.
    told = 0;
    c.letGo(effect);
    Render();  // a destroyed object goes at the end of this frame
    Render();
    EXPECT_EQ(holder->childCount(), 0) << c.how;
    // Letting go switches the widget off instead of hiding it: the scale stays at one and the
    // callback stays silent, unlike the loss of the panel in the test above.
    EXPECT_FALSE(holder->enabled()) << c.how;
    EXPECT_FALSE(holder->rendering()) << c.how;
    EXPECT_EQ(holder->transform().localScale, (engine::Vector3{1, 1, 1})) << c.how << ": no scale change";
    EXPECT_EQ(told, 0) << c.how << ": nobody told";
    // Clears this case's placeholder away, with a frame to let the destruction happen, so the next
    // case starts with one holder in the panel.
    engine::Engine::Current().Destroy(holder->gameObject());
    Frame();
  }
}

TEST_F(EffectsInUi, BindingToAnObjectWithoutAPlaceholderLogsAndLeavesTheEffectAlone) {
  engine::GameObject* plain = Child(panel->gameObject(), "plain");
  engine::MeshRenderer* effect = Effect(plain);
  effect->sortingOrder = 3;
  effect->sortingLayerName = "Effects";
  // The missing placeholder is found before anything is changed. A successful bind would have
  // reset the sorting order to 0, so the 3 that survives shows the effect was not touched.
  Holmfast::UtilEffects::BindEffectToWidget(plain, effect->gameObject());
  EXPECT_TRUE(Logged(engine::LogType::Error, "指定绑定对象上没有 UIInvisibleWidget 组件"));
  EXPECT_EQ(effect->GetComponent<BindRenderQueueToWidget>(), nullptr);
  EXPECT_EQ(effect->sortingOrder, 3);
  EXPECT_EQ(effect->sortingLayerName, "Effects");
  Holmfast::UtilEffects::BindEffectToWidget(nullptr, effect->gameObject());  // absent: nothing, not even a log
  // Still the one error of the first call, so the null target added none.
  EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u);
}

// Lets Lua scripts work on objects that the C++ side of a test has built. Scripts find them with
// GameObject.Find, so the names passed to Child and the names in the scripts must agree.
class EffectsInUiScripts : public EffectsInUi {
 protected:
  // The state binds the classes registered when it opens.
  EffectsInUiScripts() {
    Holmfast::RegisterHostClasses();
    lua = std::make_unique<lua::State>();
  }
  // The assertion leaves only this function. After a failed script the test carries on with its
  // next line, so later failures may be mere consequences of the first one printed.
  void Run(const std::string& script) {
    ASSERT_TRUE(lua->DoString(script)) << testing::PrintToString(Messages(engine::LogType::Error));
  }
  // Puts "return " in front, so a comma-separated list gives one Variant per expression, in order.
  std::vector<engine::Variant> Eval(const std::string& expression) {
    std::vector<engine::Variant> results;
    EXPECT_TRUE(lua->DoString("return " + expression, "eval", &results)) << expression;
    return results;
  }
  // Held by pointer because a plain member would be built before the constructor body has
  // registered the host classes.
  std::unique_ptr<lua::State> lua;
};

TEST_F(EffectsInUiScripts, AScriptBindsAnEffectAndHearsItsPlaceholderHide) {
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({0, 0, 100, 100});
  UIInvisibleWidget* holder = Placeholder(panel->gameObject(), 2);
  engine::MeshRenderer* effect = Effect(holder->gameObject());
  // The same effect is bound twice to show that the second call changes nothing: one child, one
  // renderer in the list and no second "true" in heard.
  Run(R"(
    heard = {}
    local holder = Engine.GameObject.Find("holder"):GetComponent("UIInvisibleWidget")
    holder.IsTriggerHide = true
    holder.SetRenderingAction = function(on) heard[#heard + 1] = tostring(on) end
    holder.mainTexture = nil   -- no effect
    Holmfast.Util.BindEffectToWidget(holder.gameObject, Engine.GameObject.Find("effect"))
    Holmfast.Util.BindEffectToWidget(holder.gameObject, Engine.GameObject.Find("effect"))  -- once registered
  )");
  EXPECT_TRUE(holder->IsTriggerHide);
  // Assigning nil from the script is ignored, so the placeholder still has a texture.
  EXPECT_NE(holder->mainTexture(), nullptr);
  EXPECT_EQ(holder->childCount(), 1);
  EXPECT_EQ(effect->GetComponent<BindRenderQueueToWidget>()->rendererList().size(), 1u);
  Render();
  Render();
  EXPECT_EQ(Eval("Engine.GameObject.Find('effect'):GetComponent('BindRenderQueueToWidget').RenderQueueReadOnly")[0]
                .AsInteger(),
            holder->drawCall()->renderQueue());
  // The holder is 20 wide, so at 60 it reaches from 50 to 70, past the clip edge at 50.
  holder->transform().localPosition = {60, 0, 0};
  Render();
  // "true" comes from the first bind and "false" from leaving the clip region.
  EXPECT_EQ(Eval("table.concat(heard, ',')")[0].AsString(), "true,false");
}

TEST_F(EffectsInUiScripts, PanelsAreReBasedOnADepthKeepingTheirAuthoredOrder) {
  engine::GameObject* window = Child(root, "window");
  // Depths 0 to 9 count as authored order; 12 lies above that range and is remembered as -1.
  const int authored[] = {0, 1, 2, 12};
  std::vector<uikit::UIPanel*> panels;
  for (int depth : authored) {
    auto* p = Child(window, "panel" + std::to_string(depth))->AddComponent<uikit::UIPanel>();
    p->SetDepth(depth);
    panels.push_back(p);
  }
  panels[1]->gameObject()->SetActive(false);  // inactive ones count too
  // The new depth is the base plus 100 times the remembered depth: 5 + 100 * 2 = 205 for the third
  // panel, 5 - 100 = -95 for the one remembered as -1.
  Run("Holmfast.Util.ResetPanelDepth(Engine.GameObject.Find('window'), 5)");
  EXPECT_EQ(panels[3]->realDepth(), -1) << "above 9 when first read";  // before reading it again
  EXPECT_EQ((std::vector<int>{panels[0]->depth(), panels[1]->depth(), panels[2]->depth(), panels[3]->depth()}),
            (std::vector<int>{5, 105, 205, -95}));
  // Works from the remembered depths and not from the current ones, so repeated calls do not add
  // up: the second panel goes from 105 to 7 + 100 = 107.
  Run("Holmfast.Util.ResetPanelDepth(Engine.GameObject.Find('window'), 7)");
  // The panel first read above 9 stays unauthored: 7 - 100, not re-based on its -95.
  EXPECT_EQ((std::vector<int>{panels[0]->depth(), panels[1]->depth(), panels[2]->depth(), panels[3]->depth()}),
            (std::vector<int>{7, 107, 207, -93}));

  // A template re-based on the window it now hangs in: the nearest panel above its parent.
  auto* host = Child(root, "host")->AddComponent<uikit::UIPanel>();
  host->SetDepth(300);
  engine::GameObject* slot = Child(host->gameObject(), "slot");
  // Its direct parent, slot, has no panel, so the search has to climb on to host.
  engine::GameObject* tp = Child(slot, "tp");
  auto* tpPanel = Child(tp, "inner")->AddComponent<uikit::UIPanel>();
  tpPanel->SetDepth(1);
  Run("Holmfast.Util.RestTpPanelForParent(Engine.GameObject.Find('tp'))");
  // The host's 300 is the base and the authored depth is 1: 300 + 100 * 1.
  EXPECT_EQ(tpPanel->depth(), 400);
  Run("Holmfast.Util.RestTpPanelForParent(Engine.GameObject.Find('host'))");  // no panel above: nothing
  EXPECT_EQ(host->depth(), 300);
}

TEST_F(EffectsInUiScripts, EffectAnimatorsShowTheirFirstPoseAtOnce) {
  std::string error;
  // The constant curve holds x at 10 from time 0, so an object whose animator was sampled stands
  // at 10 and one that was skipped stays at 0.
  auto controller = engine::ParseAnimatorController(R"({"name": "glow", "clips": [{"name": "on", "length": 1,
      "curves": [{"property": "localPosition.x", "interpolation": "constant", "keys": [[0, 10]]}]}],
      "states": [{"name": "on", "clip": "on"}]})", error);
  ASSERT_TRUE(controller) << error;
  engine::GameObject* effect = engine::GameObject::Create("effect");
  auto animated = [&](const std::string& name) {
    engine::GameObject* object = Child(effect, name);
    object->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller);
    return object;
  };
  engine::GameObject* shown = animated("shown");
  engine::GameObject* disabled = animated("disabled");
  // Two separate reasons to be skipped: here the component is off while its object stays active,
  // and below the object itself is inactive.
  disabled->GetComponent<engine::Animator>()->SetEnabled(false);
  engine::GameObject* inactive = animated("inactive");
  inactive->SetActive(false);
  Run("Holmfast.Util.HandleEffectAnimator(Engine.GameObject.Find('effect'))");
  EXPECT_EQ(shown->transform().localPosition.x, 10) << "posed without a frame";
  EXPECT_EQ(disabled->transform().localPosition.x, 0);
  EXPECT_EQ(inactive->transform().localPosition.x, 0);
}

TEST_F(EffectsInUiScripts, AlphaIsSetOnTheOwnMaterialsOfActiveSkinnedMeshes) {
  auto shared = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  // Three different channel values, so the later comparison would show if more than alpha had
  // changed.
  shared->SetColor("_TintColor", {1, 0.5f, 0.25f, 1});
  engine::GameObject* model = engine::GameObject::Create("model");
  auto skinned = [&](const std::string& name) {
    auto* r = Child(model, name)->AddComponent<engine::SkinnedMeshRenderer>();
    r->SetSharedMaterial(shared);
    return r;
  };
  engine::SkinnedMeshRenderer* body = skinned("body");
  engine::SkinnedMeshRenderer* hidden = skinned("hidden");
  hidden->gameObject()->SetActive(false);
  // Each renderer handled gets a copy of its material before alpha is written; the shared one
  // keeps alpha 1 for whoever else uses it.
  Run("Holmfast.Util.SetMaterialsShaderColorA(Engine.GameObject.Find('model').transform, '_TintColor', 0.25)");
  EXPECT_NE(body->sharedMaterial(), shared) << "its own copy";
  EXPECT_EQ(body->sharedMaterial()->GetColor("_TintColor"), (engine::Color{1, 0.5f, 0.25f, 0.25f}));
  EXPECT_EQ(shared->GetColor("_TintColor"), (engine::Color{1, 0.5f, 0.25f, 1}));
  // Skipped as inactive, so it was not even given a copy.
  EXPECT_EQ(hidden->sharedMaterial(), shared);
  // A nil transform has to pass quietly; Run fails the test if the script raises an error.
  Run("Holmfast.Util.SetMaterialsShaderColorA(nil, '_TintColor', 0)");
}

TEST_F(EffectsInUiScripts, AnchorsOfAWindowAreUpdatedAtOnce) {
  uikit::UISprite* frame = Sprite(panel->gameObject(), "frame", 1);
  frame->SetDimensions(200, 100);
  uikit::UISprite* inset = Sprite(panel->gameObject(), "inset", 2);
  // Insets each side by 10 units; right and top are negative because they are measured from the
  // frame's far edges.
  inset->SetAnchor(frame->gameObject(), 10, 10, -10, -10);
  Frame();
  // Moved with no frame afterwards, so only the call in the script can bring the inset along.
  frame->transform().localPosition = {50, 0, 0};
  Run("Holmfast.Util.ResetPanelAnchor(Engine.GameObject.Find('panel'))");
  EXPECT_EQ(inset->transform().localPosition.x, 50);
  // The frame's 200 less 10 on each side.
  EXPECT_EQ(inset->width(), 180);
}

TEST_F(EffectsInUiScripts, TheMaterialSetIsTakenOnce) {
  // The material added before CleanMaterialList must not turn up in taken. The first
  // GetMaterialSet returns the other two in the order they were added and empties the set, so
  // again has no entries. The two Live2D calls only have to accept nil without an error.
  Run(R"(
    local shader = Engine.Shader.Find("Unlit/Transparent Colored")
    first, second = Engine.Material.New(shader), Engine.Material.New(shader)
    Holmfast.Util.AddMaterial(Engine.Material.New(shader))
    Holmfast.Util.CleanMaterialList()
    Holmfast.Util.AddMaterial(first)
    Holmfast.Util.AddMaterial(second)
    taken = Holmfast.Util.GetMaterialSet()
    again = Holmfast.Util.GetMaterialSet()
    Holmfast.Util.BindLive2DToWidget(nil, nil)
    Holmfast.Util.SetLive2DMaterialTexture2D(nil, first, nil)
  )");
  EXPECT_EQ(Eval("#taken, taken[1] == first, taken[2] == second, #again"),
            (std::vector<engine::Variant>{engine::Variant(2), engine::Variant(true), engine::Variant(true),
                                          engine::Variant(0)}));
}

// Two overlapping sprites, red at depth 1 and blue at depth 3, in a clipping
// panel, and a placeholder at depth 2 between them.
class EffectBetweenSprites : public ui_test::PixelFixture {
 protected:
  void SetUp() override {
    PixelFixture::SetUp();
    // A skip in the base fixture ends only the base's SetUp, so this one has to stop by itself
    // before it touches the panel.
    if (IsSkipped()) return;
    panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
    panel->SetClipRange({0, 0, 64, 64});
    panel->SetClipSoftness({0, 0});
    auto sprite = [&](const std::string& name, float x, int depth, engine::Color colour) {
      auto* s = Child(panel->gameObject(), name, {x, 0, 0})->AddComponent<uikit::UISprite>();
      s->SetAtlas(OneSpriteAtlas(name));
      s->SetSpriteName("box");
      s->SetDimensions(24, 24);
      s->SetDepth(depth);
      s->SetColor(colour);
    };
    // At 24 units square, lower covers x -20 to 4 and upper -4 to 20, both y -12 to 12. They
    // overlap from -4 to 4, around the placeholder at the centre.
    sprite("lower", -8, 1, {1, 0, 0, 1});
    sprite("upper", 8, 3, {0, 0, 1, 1});
    holder = Child(panel->gameObject(), "holder")->AddComponent<UIInvisibleWidget>();
    holder->SetDepth(2);
    holder->SetDimensions(8, 8);
    holder->IsTriggerHide = true;
  }

  // `effect` (under the placeholder) draws a green square of 32 units over both sprites' overlap.
  void ExpectBetweenTheSpritesAndHiddenOutsideTheClipPanel(engine::Renderer& effect) {
    effect.sharedMaterial()->SetRenderQueue(4000);  // left alone, it would draw over every widget
    Holmfast::UtilEffects::BindEffectToWidget(holder->gameObject(), effect.gameObject());
    RenderFrame();  // the queue is handed over while this frame draws
    // The green square reaches 16 units each way. At x -14 it meets only the lower sprite, at 0
    // and 14 the upper one covers it, x -18 lies beyond it but on the lower sprite, and y 14 is
    // above both sprites' edge at 12.
    auto image = RenderFrame();
    // Pixel columns from the left edge: UI x + 32; rows from the top: 32 - UI y.
    EXPECT_EQ(PixelAt(*image, 32 - 14, 32), (Rgba{0, 255, 0, 255})) << "over the lower sprite";
    EXPECT_EQ(PixelAt(*image, 32, 32), (Rgba{0, 0, 255, 255})) << "under the upper sprite";
    EXPECT_EQ(PixelAt(*image, 32 + 14, 32), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(PixelAt(*image, 32 - 18, 32), (Rgba{255, 0, 0, 255})) << "beside the effect";
    EXPECT_EQ(PixelAt(*image, 32, 32 - 14), (Rgba{0, 255, 0, 255})) << "above both sprites";

    // The placeholder is 8 wide and the clip edge is at 32, so its right corners reach 34. The
    // effect would still cover x 14 to 46, partly in view, so the absence of green comes from
    // hiding the placeholder as a whole.
    holder->transform().localPosition = {30, 0, 0};  // a corner leaves the clip region
    RenderFrame();
    image = RenderFrame();
    // Counted over the whole image, because the effect moved along with the placeholder and a few
    // sample points could miss it.
    int green = 0;
    for (int y = 0; y < ui_test::kSize; ++y)
      for (int x = 0; x < ui_test::kSize; ++x) green += PixelAt(*image, x, y) == Rgba{0, 255, 0, 255};
    EXPECT_EQ(green, 0) << "hidden with its placeholder";
    EXPECT_EQ(PixelAt(*image, 32 - 14, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(*image, 32 + 14, 32), (Rgba{0, 0, 255, 255}));
  }

  UIInvisibleWidget* holder = nullptr;
};

TEST_P(EffectBetweenSprites, AMeshDrawsOverTheLowerSpriteUnderTheUpperAndHidesOutsideTheClipPanel) {
  auto* effect = Child(holder->gameObject(), "effect")->AddComponent<engine::MeshRenderer>();
  // The argument is half the side: 16 gives the square of 32 units that the shared check expects.
  effect->mesh = render_test::QuadMesh(16);
  effect->SetSharedMaterial(render_test::MaterialOf("Unlit/Transparent Colored", render_test::Solid(0, 255, 0)));
  ExpectBetweenTheSpritesAndHiddenOutsideTheClipPanel(*effect);
}

TEST_P(EffectBetweenSprites, AParticleDrawsOverTheLowerSpriteUnderTheUpperAndHidesOutsideTheClipPanel) {
  auto* effect = Child(holder->gameObject(), "effect")->AddComponent<engine::ParticleSystem>();
  // An empty box, no speed and a single burst of one particle at time 0 leave one still particle
  // at the placeholder's centre. With size 32 it covers the same square as the mesh, so both tests
  // share their pixel checks.
  effect->shapeType = engine::ParticleSystemShapeType::Box;
  effect->shapeBoxSize = {};
  effect->startSpeed = 0;
  effect->startSize = 32;
  effect->emissionRate = 0;
  effect->bursts = {{0, 1}};
  effect->SetSharedMaterial(render_test::MaterialOf("Unlit/Transparent Colored", render_test::Solid(0, 255, 0)));
  ExpectBetweenTheSpritesAndHiddenOutsideTheClipPanel(*effect);
}

using testing_support::ApiName;
INSTANTIATE_TEST_SUITE_P(Apis, EffectBetweenSprites, ::testing::Values(engine::GlApi::Desktop33, engine::GlApi::Es30),
                         ApiName);

}  // namespace
