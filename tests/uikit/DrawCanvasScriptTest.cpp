// Draw.Canvas as scripts and content see it: a script drawing every frame
// from UpdateBeat, the words it takes and the errors a wrong one gives, a
// steady scripted frame allocating nothing, and canvases authored in a
// template, each copy with its own queue and camera.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawFixture.h"
#include "TextFixtures.h"
#include "engine/assets/Content.h"
#include "engine/core/ClientContext.h"
#include "lua/LuaLooper.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/AllocationCount.h"

namespace {

// Drives Draw.Canvas from Lua and from templates, then checks the result from C++. The constructor
// starts a Lua state and gives it to a looper object, so functions a script adds to UpdateBeat are
// called as DrawFrame runs frames; the tests then read the device's draws or the canvas's quads.
// Eval brings script values and error messages back as text. Scripts must name their object
// overlay for Scripted to find it, and keep canvas global for Eval to read it.
class DrawCanvasScript : public ui_test::DrawFixture {
 protected:
  DrawCanvasScript() {
    Holmfast::RegisterHostClasses();
    lua = std::make_unique<lua::State>();
    lua->Start();
    engine::GameObject::Create("looper")->AddComponent<lua::LuaLooper>()->SetState(lua.get());
  }
  ~DrawCanvasScript() override { lua.reset(); }

  // Runs the expression as a chunk named check, which is why the expected errors start with
  // check:1:. A script that fails or returns nothing gives (failed), which no expected value here
  // equals.
  std::string Eval(const std::string& expression) {
    std::vector<engine::Variant> results;
    if (!lua->DoString("return " + expression, "check", &results) || results.empty()) return "(failed)";
    return results[0].AsString();
  }
  uikit::DrawCanvas* Scripted() {
    return engine->Find("overlay")->GetComponent<uikit::DrawCanvas>();
  }

  std::unique_ptr<lua::State> lua;
};

TEST_F(DrawCanvasScript, AScriptDrawsEveryFrameFromUpdateBeat) {
  // blendMode and lineWidth are set once, outside the UpdateBeat function, so the checks at the
  // end show that they outlast a frame.
  ASSERT_TRUE(lua->DoString(R"(
    local object = Engine.GameObject.New("overlay")
    object.layer = 5
    canvas = object:AddComponent("Draw.Canvas")
    canvas.lineWidth, canvas.blendMode = 3, "additive"
    UpdateBeat:Add(function()
      canvas:SetColor(0, 1, 0)
      canvas:Rectangle("fill", 0, 0, 10, 10)
      canvas:Rectangle("line", 0, 0, 10, 10, 2)
      canvas:Circle("fill", 0, 0, 5, 12)
      canvas:Arc("line", 0, 0, 5, 0, math.pi, 6)
      canvas:Push()
      canvas:Translate(5, 5)
      canvas:Rotate(math.pi / 2)
      canvas:Scale(2)
      canvas:Polygon("fill", {0, 0, 10, 0, 5, 8})
      canvas:Pop()
      canvas:Polyline({0, 0, 5, 5, 10, 0})
      canvas:Line(0, 0, 1, 1)
    end)
  )", "overlay"));
  DrawFrame();
  ASSERT_EQ(device->draws().size(), 1u) << "plain shapes in one blend mode";
  EXPECT_EQ(device->draws()[0].state.blend, engine::BlendMode::Additive);
  // 1 + a rounded outline of 4 corners of 2 segments (12 points) + 6 + 6 + 1 + 2 + 1.
  EXPECT_EQ(Scripted()->quadCount(), 1 + 12 + 6 + 6 + 1 + 2 + 1);
  // SetColor was given no alpha, and the 255 shows that it defaults to opaque.
  for (const engine::Vertex& v : Drawn()) EXPECT_EQ(v.color, (engine::Color32{0, 255, 0, 255}));
  DrawFrame();
  EXPECT_EQ(Scripted()->quadCount(), 1 + 12 + 6 + 6 + 1 + 2 + 1) << "the same again, not added up";
  EXPECT_EQ(Eval("canvas.blendMode"), "additive");
  EXPECT_EQ(Eval("tostring(canvas.lineWidth)"), "3");
}

TEST_F(DrawCanvasScript, AWrongWordIsAnErrorAtTheScriptsLine) {
  // Both names are global, so the separate chunks Eval runs can see them. fails turns a raised
  // error into its message, or gives "no error".
  ASSERT_TRUE(lua->DoString(R"(
    canvas = Engine.GameObject.New("overlay"):AddComponent("Draw.Canvas")
    function fails(f) local ok, e = pcall(f) return ok and "no error" or e end
  )"));
  struct Case {
    std::string call, error;
  };
  // The order matters, as the rows share one canvas: Print without a font must come before the row
  // that sets one, and that font stays set for the check after the loop.
  const Case cases[] = {
      {"canvas:Rectangle('full', 0, 0, 1, 1)",
       "check:1: Draw.Canvas.Rectangle: the mode is \"fill\" or \"line\", not \"full\""},
      {"canvas.blendMode = 'multiply'",
       "check:1: Draw.Canvas.blendMode: the blend mode is \"alpha\", \"additive\", \"premultiplied\" or "
       "\"replace\", not \"multiply\""},
      {"canvas:Pop()", "check:1: Draw.Canvas.Pop: Pop without a Push"},
      {"canvas:Print('score', 0, 0)",
       "check:1: Draw.Canvas.Print: no font to print with: set the canvas's font first"},
      {"canvas.font = UIFont.Load('" + text_test::kDejaVuSans.string() + "'); canvas:Print('score', 0, 0, 10, 'middle')",
       "check:1: Draw.Canvas.Print: the alignment is \"left\", \"center\", \"right\" or \"justify\", not \"middle\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Eval("fails(function() " + c.call + " end)"), c.error) << c.call;
  EXPECT_EQ(Eval("fails(function() canvas:Print('score', 0, 0, 100, 'center') end)"), "no error");
}

TEST_F(DrawCanvasScript, ASteadyScriptedFrameAllocatesNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  // i % 3 leaves just three different texts, so later frames bring no new strings to lay out.
  ASSERT_TRUE(lua->DoString(R"(
    local object = Engine.GameObject.New("overlay")
    object.layer = 5
    local canvas = object:AddComponent("Draw.Canvas")
    canvas.font = UIFont.Load(")" + text_test::kDejaVuSans.string() + R"(")
    UpdateBeat:Add(function()
      for i = 1, 100 do
        canvas:Push()
        canvas:Translate(i, 0)
        canvas:SetColor(1, i / 100, 0, 1)
        canvas:Rectangle("fill", 0, 0, 10, 10)
        canvas:Circle("line", 0, 0, 5)
        canvas:Line(0, 0, 4, 4)
        canvas:Print("score " .. (i % 3), 0, 20)
        canvas:Pop()
      end
    end)
  )", "steady"));
  DrawFrame();
  DrawFrame();
  EXPECT_EQ(testing_support::AllocationsOf([&] { DrawFrame(); }), 0);
  // More than four quads for each of the 100 passes, so the zero is not that of an idle script.
  EXPECT_GT(Scripted()->quadCount(), 400);
}

TEST_F(DrawCanvasScript, CanvasesAuthoredInATemplateEachKeepTheirQueueAndCamera) {
  auto tree = engine::ReadObjectTemplate(R"({"name": "marker", "layer": 5, "components": [
      {"type": "Draw.Canvas", "fields": {"renderQueue": 3100, "lineWidth": 2, "blendMode": "premultiplied",
                                         "fontSize": 20, "camera": {"object": "eye", "type": "Engine.Camera"}}}],
      "children": [{"name": "eye", "components": [{"type": "Engine.Camera"}]}]})",
                                         {});
  // The camera field names eye, a child inside the template, so each copy must point at its own
  // child and not at the template's or the other copy's.
  engine::GameObject* first = engine::GameObject::Instantiate(*tree);
  engine::GameObject* second = engine::GameObject::Instantiate(*tree);
  auto* a = first->GetComponent<uikit::DrawCanvas>();
  auto* b = second->GetComponent<uikit::DrawCanvas>();
  EXPECT_EQ(a->renderQueue(), 3100);
  EXPECT_FLOAT_EQ(a->lineWidth(), 2);
  EXPECT_EQ(a->blendMode(), engine::BlendMode::Premultiplied);
  EXPECT_EQ(a->fontSize(), 20);
  EXPECT_EQ(a->camera(), first->transform().Find("eye")->gameObject()->GetComponent<engine::Camera>());
  EXPECT_EQ(b->camera(), second->transform().Find("eye")->gameObject()->GetComponent<engine::Camera>());
  // Set on one copy alone: a material shared by the two would change the first one's queue as
  // well.
  b->SetRenderQueue(3200);
  EXPECT_EQ(a->sharedMaterial()->renderQueue(), 3100) << "a queue of its own";
  EXPECT_EQ(b->sharedMaterial()->renderQueue(), 3200);

  // Where no engine runs, as in the pack tool, the template still reads.
  engine::ClientContext packTool;
  // Makes the empty context current until the test ends, so this part comes last. Locals go in
  // reverse order: read first, then the scope, then packTool.
  engine::ClientContext::Scope in(packTool);
  auto read = engine::ReadObjectTemplate(R"({"name": "marker", "components": [{"type": "Draw.Canvas",
      "fields": {"renderQueue": 3300}}]})", {});
  EXPECT_EQ(read->GetComponent<uikit::DrawCanvas>()->renderQueue(), 3300);
}

}  // namespace
