// Shader types and colour types: which draw calls a gray sprite makes, the
// label's gray, the four-corner gradient, Util's helpers over a window,
// and a gray window drawn through EGL against a reference image.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Shader.h"
#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "ui/UtilColors.h"
#include "uikit/PixelFixture.h"
#include "uikit/UIDrawCall.h"
#include "uikit/text/UILabel.h"
#include "uikit/UITexture.h"
#include "uikit/UiFixture.h"
#include "engine/core/Component.h"

namespace {

using ui_test::PixelAt;
using ui_test::Rgba;

// Checks how widgets turn gray, from the shader type of sprites and textures and the colour type
// of labels up to whole windows grayed through UtilColors. Type 1 is gray and type 0 normal, while
// shader type 2 leaves a sprite with no shader of its own. The first fixture reads shaders, vertex
// colours and the panel's draw calls, which take up a new shader type in the next Frame(). The
// pixel fixture draws a grayed window beside a blue sprite and compares the result with fixed
// values and reference images.
class GrayRendering : public ui_test::UiFixture {
 protected:
  uikit::UISprite* Sprite(const std::string& name, const std::shared_ptr<uikit::UIAtlas>& a, int depth) {
    auto* s = Child(panel->gameObject(), name)->AddComponent<uikit::UISprite>();
    s->SetAtlas(a);
    s->SetSpriteName("box");
    s->SetDepth(depth);
    return s;
  }
  // Each draw call as "<atlas texture index>:<shader>:<quads>".
  std::vector<std::string> DrawCalls(const std::vector<engine::Texture*>& textures) {
    std::vector<std::string> out;
    for (const auto& dc : panel->drawCalls()) {
      // A texture that is not in the list gets the list's size as its index, which no expected
      // string contains.
      const auto at = std::find(textures.begin(), textures.end(), dc->texture()) - textures.begin();
      out.push_back(std::to_string(at) + ":" + dc->material()->shader()->name() + ":" + std::to_string(dc->quadCount()));
    }
    return out;
  }
};

TEST_F(GrayRendering, AGraySpriteNeverSharesADrawCallWithNormalOnes) {
  auto a = OneSpriteAtlas("a"), b = OneSpriteAtlas("b");
  const std::vector<engine::Texture*> textures{a->texture().get(), b->texture().get()};
  Sprite("a1", a, 1);
  uikit::UISprite* a2 = Sprite("a2", a, 2);
  Sprite("a3", a, 3);
  Sprite("b4", b, 4);
  Sprite("b5", b, 5);
  Frame();
  const std::string normal = "Unlit/Transparent Colored", gray = "Unlit/Transparent Gray";
  // Neighbours in depth with the same atlas share a call: three quads from a, then two from b.
  EXPECT_EQ(DrawCalls(textures), (std::vector<std::string>{"0:" + normal + ":3", "1:" + normal + ":2"}));
  // The gray sprite sits in the middle of a's run, so the run breaks into 1, 1 and 1 instead of
  // giving up one quad to another call.
  a2->SetShaderType(1);
  Frame();
  EXPECT_EQ(DrawCalls(textures), (std::vector<std::string>{"0:" + normal + ":1", "0:" + gray + ":1",
                                                           "0:" + normal + ":1", "1:" + normal + ":2"}));
  a2->SetShaderType(2);  // no shader of its own: the atlas material's
  Frame();
  EXPECT_EQ(a2->shader(), nullptr);
  EXPECT_EQ(panel->drawCalls().size(), 4u) << "none is still not the normal shader";
  // Call 1 is a2's. It draws with the same shader as its neighbours and is still kept apart,
  // because the sprite's own shader is null and theirs is not.
  EXPECT_EQ(panel->drawCalls()[1]->material()->shader()->name(), normal);
  a2->SetShaderType(0);
  Frame();
  EXPECT_EQ(panel->drawCalls().size(), 2u);
}

TEST_F(GrayRendering, ATextureWithAMaterialKeepsItsShaderWhenGray) {
  auto* texture = Child(panel->gameObject(), "t")->AddComponent<uikit::UITexture>();
  auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  texture->SetCustomMaterial(material);
  texture->SetShaderType(1);
  // The custom material's shader wins over the gray type. The type is kept all the same and takes
  // effect once the material is removed.
  EXPECT_EQ(texture->shader(), material->shader());
  texture->SetCustomMaterial(nullptr);
  EXPECT_EQ(texture->shader()->name(), "Unlit/Transparent Gray");
}

TEST_F(GrayRendering, AnAssignedShaderGoesIntoTheSlotOfTheCurrentType) {
  uikit::UISprite* s = Sprite("s", OneSpriteAtlas("a"), 1);
  auto custom = engine::Shader::Find("Unlit/Transparent Colored (SoftClip)");
  ASSERT_TRUE(custom);
  s->SetShaderType(1);
  // Types 0 and 1 each have a shader slot, and SetShader fills the one of the current type, here
  // the gray one.
  s->SetShader(custom);
  EXPECT_EQ(s->shader(), custom);
  s->SetShaderType(0);
  EXPECT_EQ(s->shader()->name(), "Unlit/Transparent Colored") << "the normal slot kept its shader";
  s->SetShaderType(2);
  s->SetShader(custom);
  s->SetShaderType(1);
  // The gray slot still holds the shader it was given in the first step.
  EXPECT_EQ(s->shader(), custom) << "type 2 stored nothing";

  auto* texture = Child(panel->gameObject(), "t")->AddComponent<uikit::UITexture>();
  texture->SetCustomMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored")));
  texture->SetShader(custom);
  EXPECT_EQ(texture->customMaterial(), nullptr) << "the material goes";
  EXPECT_EQ(texture->shader(), custom);
}

TEST_F(GrayRendering, AGrayLabelShowsTheLuminanceOfItsOwnColour) {
  auto* label = Child(panel->gameObject(), "l")->AddComponent<uikit::UILabel>();
  label->SetColor({1, 0, 0, 0.5f});
  label->SetColorType(1);
  // Red weighs 0.299 in the luminance, and green and blue are zero here, so each channel becomes 1
  // * 0.299. Alpha passes through as it is.
  const engine::Color c = label->color();
  EXPECT_FLOAT_EQ(c.r, 0.299f);
  EXPECT_FLOAT_EQ(c.g, 0.299f);
  EXPECT_FLOAT_EQ(c.b, 0.299f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_EQ(label->grayColor(), c);
  label->SetColorType(0);
  EXPECT_EQ(label->color(), (engine::Color{1, 0, 0, 0.5f})) << "its own colour was never changed";
}

TEST_F(GrayRendering, FourCornerColoursOnASimpleFillOnly) {
  uikit::UISprite* s = Sprite("s", OneSpriteAtlas("a"), 1);
  s->SetColorTransition(true);
  s->SetLeftDownColor({1, 0, 0, 1});
  s->SetLeftUpColor({0, 1, 0, 1});
  s->SetRightUpColor({0, 0, 1, 1});
  s->SetRightDownColor({1, 1, 1, 0});
  struct Case {
    engine::Color colour;
    uikit::UISprite::Type type;
    std::vector<engine::Color32> expected;  // bottom left, top left, top right, bottom right
  };
  // Each corner colour is multiplied by the sprite's own: 0.5 * 255 = 127.5, stored as 128. The
  // filled type ignores the corners and shows plain white.
  const Case cases[] = {
      {{1, 1, 1, 1}, uikit::UISprite::Type::Simple, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
      {{0.5f, 0.5f, 0.5f, 1}, uikit::UISprite::Type::Simple,
       {{128, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 128, 255}, {128, 128, 128, 0}}},
      {{1, 1, 1, 1}, uikit::UISprite::Type::Filled,
       {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}},
  };
  for (const Case& c : cases) {
    s->SetColor(c.colour);
    s->SetType(c.type);
    // A new geometry for each case, so cols holds the four vertices of this fill alone.
    uikit::UIGeometry g;
    s->OnFill(g);
    EXPECT_EQ(g.cols, c.expected) << static_cast<int>(c.type) << " " << c.colour.r;
  }
}

TEST_F(GrayRendering, UtilGraysAWindowAndRecoloursItsWidgets) {
  engine::GameObject* window = Child(panel->gameObject(), "window");
  auto* sprite = Child(window, "bg")->AddComponent<uikit::UISprite>();
  auto* texture = Child(window, "icon")->AddComponent<uikit::UITexture>();
  auto* label = Child(window, "title")->AddComponent<uikit::UILabel>();
  engine::GameObject* hidden = Child(window, "hidden");
  hidden->SetActive(false);
  auto* hiddenSprite = hidden->AddComponent<uikit::UISprite>();

  // The last argument decides whether inactive objects are included; the sprite below the hidden
  // object is there to show it.
  Holmfast::UtilColors::SetGameObjectGray(window, true, false);
  EXPECT_EQ(sprite->shaderType(), 1);
  EXPECT_EQ(texture->shaderType(), 1);
  EXPECT_EQ(label->colorType(), 1);
  EXPECT_EQ(hiddenSprite->shaderType(), 0) << "inactive objects only when asked";
  Holmfast::UtilColors::SetGameObjectGray(window, false, true);
  EXPECT_EQ(sprite->shaderType(), 0);
  EXPECT_EQ(label->colorType(), 0);
  // A null window has to be accepted without effect.
  Holmfast::UtilColors::SetGameObjectGray(nullptr, true, true);

  Holmfast::RegisterHostClasses();
  lua::State lua;
  // The window is recoloured first and grayed afterwards. The last argument is true for the
  // sprites, so the hidden one turns red as well.
  ASSERT_TRUE(lua.DoString(R"(
    local window = Engine.GameObject.Find("window")
    Holmfast.Util.SetUiSpriteColorChildren(window.transform, Engine.Color.New(1, 0, 0, 1), true)
    Holmfast.Util.SetUiLabelColorChildren(window.transform, Engine.Color.New(0, 0, 1, 1), false)
    Holmfast.Util.SetGameObjectGray(window, true, true)
    local label = Engine.GameObject.Find("title"):GetComponent("UILabel")
    labelType = label.ColorType
  )")) << testing::PrintToString(Messages(engine::LogType::Error));
  EXPECT_EQ(sprite->color(), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(hiddenSprite->color(), (engine::Color{1, 0, 0, 1}));
  // The sprite helper leaves textures alone, so this one keeps its white.
  EXPECT_EQ(texture->color(), engine::Color::White());
  // Reads the base class's colour, because the label is gray by now and its own color() would
  // return the luminance of the blue.
  EXPECT_EQ(label->UIWidget::color(), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(hiddenSprite->shaderType(), 1);
  std::vector<engine::Variant> result;
  ASSERT_TRUE(lua.DoString("return labelType", "check", &result));
  EXPECT_EQ(result[0].AsInteger(), 1);
}

// Found from the path of this source file, so the reference images must still lie beside it when
// the test runs.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

class GrayWindowPixels : public ui_test::PixelFixture {
 protected:
  // A red-framed green window, grayed, and a blue sprite beside it.
  void GrayWindowBesideABlueSprite() {
    engine::GameObject* window = Child(panel->gameObject(), "window", {-14, 0, 0});
    auto* frame = Child(window, "frame")->AddComponent<uikit::UISprite>();
    frame->SetAtlas(FrameAtlas());
    frame->SetSpriteName("frame");
    frame->SetType(uikit::UISprite::Type::Sliced);
    frame->SetDimensions(32, 32);
    // 16 wide around x 18, so it covers pixel columns 42 to 57; the checks at column 50 hit its
    // middle.
    auto* blue = Child(panel->gameObject(), "blue", {18, 0, 0})->AddComponent<uikit::UISprite>();
    blue->SetAtlas(OneSpriteAtlas("white"));
    blue->SetSpriteName("box");
    blue->SetDimensions(16, 16);
    blue->SetColor({0, 0, 1, 1});
    // Comes after the frame has been added, since it changes the widgets it finds at the time. The
    // blue sprite hangs beside the window, not in it, and so keeps its colour.
    Holmfast::UtilColors::SetGameObjectGray(window, true, false);
  }
};

TEST_P(GrayWindowPixels, AGrayWindowDrawsItsSpritesInShadesOfGray) {
  GrayWindowBesideABlueSprite();
  auto image = RenderFrame();
  // The window covers x 2..33, y 16..47 (rows from the top).
  EXPECT_EQ(PixelAt(*image, 3, 30), (Rgba{76, 76, 76, 255})) << "red as 0.299";
  // 0.587 * 255 = 149.7, rounded to 150; the red frame above gives 0.299 * 255 = 76.2, so 76.
  EXPECT_EQ(PixelAt(*image, 18, 30), (Rgba{150, 150, 150, 255})) << "green as 0.587";
  EXPECT_EQ(PixelAt(*image, 50, 32), (Rgba{0, 0, 255, 255})) << "the other sprite keeps its colour";
  EXPECT_TRUE(ui_test::LooksLike(*image, kData, "gray_window.png"));
}

// The split draw calls of a clipped panel take the gray clipping shader.
TEST_P(GrayWindowPixels, AGrayWindowInASoftClippedPanelStaysGray) {
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({0, 0, 64, 24});  // the frame's middle: rows 20..43 from the top
  panel->SetClipSoftness({0, 0});       // hard edges: the pixels beside them are whole
  GrayWindowBesideABlueSprite();
  auto image = RenderFrame();
  // Clipping swaps each draw call's shader for its SoftClip variant. The gray one has to map to
  // the gray variant, or the window would get its colours back inside a clipped panel.
  std::vector<std::string> shaders;
  for (const auto& dc : panel->drawCalls()) shaders.push_back(dc->material()->shader()->name());
  EXPECT_EQ(shaders, (std::vector<std::string>{"Unlit/Transparent Gray (SoftClip)",
                                               "Unlit/Transparent Colored (SoftClip)"}));
  EXPECT_EQ(PixelAt(*image, 3, 30), (Rgba{76, 76, 76, 255})) << "red as 0.299, inside the clip";
  EXPECT_EQ(PixelAt(*image, 18, 30), (Rgba{150, 150, 150, 255})) << "green as 0.587, inside the clip";
  // Row 18 belongs to the window, which starts at row 16, but lies above the clip's first row, 20.
  // It must look like the bottom left corner, which no widget covers.
  EXPECT_EQ(PixelAt(*image, 18, 18), PixelAt(*image, 0, 63)) << "above the clip: the background";
  EXPECT_EQ(PixelAt(*image, 50, 32), (Rgba{0, 0, 255, 255})) << "the other sprite keeps its colour";
  EXPECT_TRUE(ui_test::LooksLike(*image, kData, "gray_window_clipped.png"));
}

using testing_support::ApiName;
// Both graphics APIs are compared with the same reference images.
INSTANTIATE_TEST_SUITE_P(Apis, GrayWindowPixels, ::testing::Values(engine::GlApi::Desktop33, engine::GlApi::Es30),
                         ApiName);

}  // namespace
