// How panels turn widgets into draw calls, on the NullDevice: runs of
// widgets sharing a texture in depth order, render queues rising from the
// panel's across panels, and a frame in which nothing changed rebuilding
// and allocating nothing. Allocations are counted by replacing operator new
// in this test program.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "support/AllocationCount.h"
#include "uikit/UITexture.h"

namespace {

using uikit::UISprite;

// Builds panels of sprites, renders them on a NullDevice, and compares what the panels hold with
// what the device recorded. Sprites are added to a panel, Render steps one engine frame and one
// pipeline pass, and the tests then read the panel's draw calls, their fill count or the device's
// draws. Draw calls are checked after a Render, which brings them up to date; the links from
// widgets to panels are checked without one.
class DrawCalls : public ui_test::UiFixture {
 protected:
  // Runs after the members are built, so the device already exists when it is made the current
  // one.
  DrawCalls() { engine::Graphics::SetDevice(device); }
  ~DrawCalls() override { engine::Graphics::SetDevice(nullptr); }

  // The sprite name is fixed, so a test varies just the atlas, the depth and the place, which is
  // relative to the parent.
  UISprite* Sprite(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& of, int depth,
                   engine::Vector3 position = {}) {
    auto* sprite = Child(parent, "sprite", position)->AddComponent<UISprite>();
    sprite->SetAtlas(of);
    sprite->SetSpriteName("box");
    sprite->SetDepth(depth);
    return sprite;
  }
  // One engine frame and one rendered frame.
  void Render() {
    Frame();
    // Cleared between the two steps, so draws() holds this render's draws and not those of earlier
    // ones.
    device->ClearRecord();
    pipeline.Render();
  }
  engine::TextureId IdOf(const std::shared_ptr<uikit::UIAtlas>& of) { return of->texture()->DeviceTexture(*device); }

  // Declared ahead of pipeline, which is constructed from *device; members are built in
  // declaration order.
  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  engine::RenderPipeline pipeline{*device};
  std::shared_ptr<uikit::UIAtlas> red = OneSpriteAtlas("red"), blue = OneSpriteAtlas("blue");
};

// Sorted by depth the sprites read red 1, 2, 2, blue 3, red 4. Blue splits the reds, so they
// cannot share one call: three calls of 3, 1 and 1 quads, on queues 3000 to 3002.
TEST_F(DrawCalls, ARunOfWidgetsSharingATextureIsOneDrawCallInDepthOrder) {
  // Added out of order: depth decides.
  Sprite(panel->gameObject(), red, 4);
  Sprite(panel->gameObject(), blue, 3);
  Sprite(panel->gameObject(), red, 1);
  Sprite(panel->gameObject(), red, 2);
  Sprite(panel->gameObject(), red, 2);  // a tie keeps the order added
  Render();
  const auto& calls = panel->drawCalls();
  ASSERT_EQ(calls.size(), 3u);
  struct Expected {
    engine::Texture* texture;
    int depthStart, depthEnd, quads, queue;
  } expected[] = {{red->texture().get(), 1, 2, 3, 3000}, {blue->texture().get(), 3, 3, 1, 3001},
                  {red->texture().get(), 4, 4, 1, 3002}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i]->texture(), expected[i].texture) << i;
    EXPECT_EQ(calls[i]->depthStart(), expected[i].depthStart) << i;
    EXPECT_EQ(calls[i]->depthEnd(), expected[i].depthEnd) << i;
    EXPECT_EQ(calls[i]->quadCount(), expected[i].quads) << i;
    EXPECT_EQ(calls[i]->renderQueue(), expected[i].queue) << i;
  }
  // The device draws them in that order, through the camera.
  ASSERT_EQ(device->draws().size(), 3u);
  EXPECT_EQ(device->draws()[0].firstTexture, IdOf(red));
  EXPECT_EQ(device->draws()[1].firstTexture, IdOf(blue));
  EXPECT_EQ(device->draws()[2].firstTexture, IdOf(red));
  // Three quads of two triangles each: 3 * 6 = 18 indices.
  EXPECT_EQ(device->draws()[0].indexCount, 18u);
}

// The upper panel is created first, so the expected order follows depth and not creation. Queues
// count on across panels: the two calls of lower take 3000 and 3001, and upper goes on at 3002.
TEST_F(DrawCalls, PanelsDrawByDepthWithRisingRenderQueues) {
  auto* upper = Child(root, "upper")->AddComponent<uikit::UIPanel>();
  upper->SetDepth(2);
  auto* lower = Child(root, "lower")->AddComponent<uikit::UIPanel>();
  lower->SetDepth(1);
  auto* later = Child(root, "later")->AddComponent<uikit::UIPanel>();
  later->SetDepth(3);
  later->startingRenderQueue = 4000;  // a panel may start higher, never lower
  for (auto* p : {upper, lower, later}) {
    Sprite(p->gameObject(), red, 1);
    Sprite(p->gameObject(), blue, 2);
  }
  Render();
  EXPECT_EQ(lower->drawCalls()[0]->renderQueue(), 3000);
  EXPECT_EQ(lower->drawCalls()[1]->renderQueue(), 3001);
  EXPECT_EQ(upper->drawCalls()[0]->renderQueue(), 3002);
  EXPECT_EQ(upper->drawCalls()[1]->renderQueue(), 3003);
  EXPECT_EQ(later->drawCalls()[0]->renderQueue(), 4000);
  // Draw order follows: lower panel's red, blue, then the upper's.
  ASSERT_EQ(device->draws().size(), 6u);
  EXPECT_EQ(device->draws()[1].firstTexture, IdOf(blue));
  EXPECT_EQ(device->draws()[2].firstTexture, IdOf(red));
}

TEST_F(DrawCalls, OnlyAChangedWidgetsDrawCallIsRefilledAndMovingThePanelRefillsNothing) {
  UISprite* first = Sprite(panel->gameObject(), red, 1);
  Sprite(panel->gameObject(), blue, 2);
  UISprite* third = Sprite(panel->gameObject(), red, 3, {50, 0, 0});
  Render();
  // Three calls, red, blue, red, each filled once; the cases below count from here.
  const std::int64_t built = panel->drawCallFills();
  EXPECT_EQ(built, 3);
  struct Case {
    std::string name;
    std::function<void()> change;
    std::int64_t fills;
  };
  // The cases run in order on the same panel, each starting from what the last one left. Alpha is
  // part of the vertices, so fading refills all three calls, while the panel's position is not.
  // The last case moves first behind third: blue, red, red makes two calls, and both are filled
  // again.
  const std::vector<Case> cases = {
      {"a steady frame", [] {}, 0},
      {"the panel moved", [&] { panel->transform().localPosition = {10, 20, 0}; }, 0},
      {"the panel faded", [&] { panel->SetAlpha(0.5f); }, 3},
      {"a colour", [&] { third->SetColor({1, 0, 0, 1}); }, 1},
      {"a widget moved", [&] { first->transform().localPosition = {5, 5, 0}; }, 1},
      {"a widget resized", [&] { first->SetDimensions(40, 40); }, 1},
      {"a depth: the order changes", [&] { first->SetDepth(5); }, 2},
  };
  for (const Case& c : cases) {
    const std::int64_t before = panel->drawCallFills();
    c.change();
    Render();
    EXPECT_EQ(panel->drawCallFills() - before, c.fills) << c.name;
  }
  // After the depth change: blue, then the two reds as one.
  ASSERT_EQ(panel->drawCalls().size(), 2u);
  EXPECT_EQ(panel->drawCalls()[1]->quadCount(), 2);
}

TEST_F(DrawCalls, VerticesAreInThePanelsSpaceWithThePanelsAlpha) {
  auto* child = Child(panel->gameObject(), "group", {100, 0, 0});
  child->transform().localScale = {2, 2, 1};
  UISprite* sprite = Sprite(child, red, 1, {10, 0, 0});
  sprite->SetDimensions(20, 10);
  sprite->SetAlpha(0.5f);
  panel->SetAlpha(0.5f);
  // Were this in the vertices, v[0].x would be 400 and not 100.
  panel->transform().localPosition = {300, 0, 0};  // the model matrix, not the vertices
  Render();
  const auto& v = panel->drawCalls()[0]->vertices();
  ASSERT_EQ(v.size(), 4u);
  // The group at 100, scaled 2: the sprite's centre at 120, 40 wide and 20 high.
  EXPECT_FLOAT_EQ(v[0].x, 100);
  EXPECT_FLOAT_EQ(v[0].y, -10);
  // Corner 2 lies opposite corner 0, so the two give the whole rectangle.
  EXPECT_FLOAT_EQ(v[2].x, 140);
  EXPECT_FLOAT_EQ(v[2].y, 10);
  // 0.5 * 0.5 * 255 = 63.75, rounded to 64.
  EXPECT_EQ(v[0].color.a, 64) << "half of half";
}

TEST_F(DrawCalls, WidgetsWithoutAnythingToDrawMakeNoDrawCall) {
  UISprite* missing = Sprite(panel->gameObject(), red, 1);
  missing->SetSpriteName("no such sprite");
  panel->gameObject()->AddComponent<uikit::UITexture>();  // no texture
  Render();
  EXPECT_TRUE(panel->drawCalls().empty());
  EXPECT_TRUE(device->draws().empty());
  missing->SetSpriteName("box");
  Render();
  EXPECT_EQ(panel->drawCalls().size(), 1u) << "it joins once it draws";
}

TEST_F(DrawCalls, WidgetsFollowTheirPanel) {
  UISprite* sprite = Sprite(panel->gameObject(), red, 1);
  EXPECT_EQ(sprite->panel(), panel);
  auto* inner = Child(panel->gameObject(), "inner")->AddComponent<uikit::UIPanel>();
  UISprite* nested = Sprite(inner->gameObject(), red, 1);
  EXPECT_EQ(nested->panel(), inner) << "the nearest panel";
  inner->SetEnabled(false);
  EXPECT_EQ(nested->panel(), panel) << "the outer panel takes it over";
  inner->SetEnabled(true);
  EXPECT_EQ(nested->panel(), inner);
  // The root has no panel above it, so the widget ends with none. The move is made on the
  // transform, and ParentHasChanged makes the widget look for its panel again.
  nested->transform().SetParent(&root->transform(), false);
  nested->ParentHasChanged();
  EXPECT_EQ(nested->panel(), nullptr);
  // The nested sprite has left for the root by now, so this was the panel's last widget.
  sprite->gameObject()->SetActive(false);
  EXPECT_TRUE(panel->widgets().empty());
}

TEST_F(DrawCalls, ClippingPanelsDrawWithAClippingShaderAndTheirRegion) {
  Sprite(panel->gameObject(), red, 1);
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({10, 20, 200, 100});
  // A soft edge of 10 across x and none across y. Half of 200 over 10 gives the 10 in _ClipArgs;
  // for y there is nothing to divide by, and 200 is expected in its place.
  panel->SetClipSoftness({10, 0});
  Render();
  const engine::Material& soft = *panel->drawCalls()[0]->material();
  EXPECT_EQ(soft.shader()->name(), "Unlit/Transparent Colored (SoftClip)");
  EXPECT_EQ(soft.GetVector("_ClipRange"), (engine::Vector4{10, 20, 0.01f, 0.02f})) << "centre, 1 / half size";
  EXPECT_EQ(soft.GetVector("_ClipArgs"), (engine::Vector4{10, 200, 0, 0})) << "half size / softness; hard without";

  // Scrolling moves the region's offset: new values, no new vertices.
  const std::int64_t fills = panel->drawCallFills();
  // The region's centre moves from 10 to 10 - 5 = 5.
  panel->SetClipOffset({-5, 0});
  Render();
  EXPECT_EQ(panel->drawCalls()[0]->material()->GetVector("_ClipRange").x, 5);
  EXPECT_EQ(panel->drawCallFills(), fills);

  auto mask = std::make_shared<engine::Texture2D>(2, 2, std::vector<std::uint8_t>(16, 255));
  panel->SetClipping(uikit::UIPanel::Clipping::TextureMask);
  panel->SetClipTexture(mask);
  Render();
  const engine::Material& masked = *panel->drawCalls()[0]->material();
  EXPECT_EQ(masked.shader()->name(), "Unlit/Transparent Colored (TextureClip)");
  EXPECT_EQ(masked.GetTexture("_ClipTex"), mask);
  panel->SetClipping(uikit::UIPanel::Clipping::None);
  Render();
  EXPECT_EQ(panel->drawCalls()[0]->material()->shader()->name(), "Unlit/Transparent Colored");
}

TEST_F(DrawCalls, ASteadyFrameAllocatesNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  // Blue at each third sprite splits the reds into pairs: 34 blue runs and 33 red ones, so the
  // frame measured has 67 draw calls in this panel.
  for (int i = 0; i < 100; ++i) Sprite(panel->gameObject(), i % 3 ? red : blue, i, {float(i), 0, 0});
  auto* clipped = Child(root, "clipped")->AddComponent<uikit::UIPanel>();
  clipped->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  for (int i = 0; i < 10; ++i) Sprite(clipped->gameObject(), red, i);
  Render();
  // A second uncounted render, so that buffers growing for the first time are not taken for a
  // steady frame's allocations.
  Render();
  EXPECT_EQ(testing_support::AllocationsOf([&] { Render(); }), 0);
  EXPECT_FALSE(device->draws().empty());
}

}  // namespace
