// The HUD of docs/rendering.md's "Drawing from scripts" runs as the page
// shows it: drawn every frame by the UI camera over the panels, in the runs
// of draw calls its order of commands makes, and again the next frame.
#include <gtest/gtest.h>

#include <string>

#include "DrawFixture.h"
#include "lua/LuaLooper.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/DocBlocks.h"

namespace {

class DocumentedDrawing : public ui_test::DrawFixture {};

TEST_F(DocumentedDrawing, TheHudOfTheRenderingPageDrawsEveryFrame) {
  Holmfast::RegisterHostClasses();
  auto icons = Atlas("icons atlas", {{.name = "heart", .width = 16, .height = 16}});
  lua::State lua;
  lua.Start();
  engine::GameObject::Create("looper")->AddComponent<lua::LuaLooper>()->SetState(&lua);
  ASSERT_TRUE(lua.DoString(
      testing_support::CodeBlockOf(HOLMFAST_RENDERING_DOC, "## Drawing from scripts (`Draw.Canvas`)", "lua"),
      "rendering.md"));
  engine::GameObject* overlay = engine->Find("ui/overlay");
  ASSERT_NE(overlay, nullptr);
  auto* hud = overlay->GetComponent<uikit::DrawCanvas>();
  EXPECT_EQ(hud->camera(), camera);
  EXPECT_EQ(hud->renderQueue(), 4000);

  DrawFrame();
  // The bar's three shapes; the heart; the figure; the ring; the additive
  // sweep; the arrow and the line.
  struct Run {
    engine::BlendMode blend;
    char texture;  // 'w' white, 'a' the atlas, 'f' the font
  };
  const engine::TextureId atlas = icons->texture()->DeviceTexture(*device);
  const engine::TextureId font = hud->font()->texture()->DeviceTexture(*device);
  auto runs = [&] {
    std::string out;
    for (const auto& draw : device->draws()) {
      out += draw.firstTexture == atlas ? 'a' : draw.firstTexture == font ? 'f' : 'w';
      out += draw.state.blend == engine::BlendMode::Additive ? "+" : "";
    }
    return out;
  };
  EXPECT_EQ(runs(), "wafww+w");
  const int quads = hud->quadCount();
  EXPECT_GT(quads, 40);
  DrawFrame();
  EXPECT_EQ(hud->quadCount(), quads) << "the same HUD, the sweep turned on";
  EXPECT_EQ(runs(), "wafww+w");
}

}  // namespace
