// What a drawing canvas draws, pixel by pixel (see PixelFixture.h): filled,
// outlined and rounded shapes, an additive circle over a rectangle, a
// turned square, a wide line and text, against the reference image in data/.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

#include "DrawFixture.h"
#include "TextFixtures.h"
#include "uikit/PixelFixture.h"

namespace {

using engine::GlApi;
using Mode = uikit::DrawCanvas::Mode;
using ui_test::PixelAt;
using ui_test::Rgba;
// Built from the path the compiler was given for this source, so the source tree must still be in
// place when the test runs: the reference image is read from it.
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";

using DrawPixelTest = ui_test::PixelFixture;

TEST_P(DrawPixelTest, ShapesBlendModesTransformsAndText) {
  auto* canvas = Child(root, "canvas")->AddComponent<uikit::DrawCanvas>();
  canvas->SetFont(text_test::Blocks());
  canvas->SetFontSize(10);
  auto* script = engine::GameObject::Create("script")->AddComponent<ui_test::EachFrame>();
  script->each = [canvas] {
    uikit::DrawCanvas& d = *canvas;
    d.SetColor({1, 0, 0, 1});
    d.Rectangle(Mode::Fill, -28, 8, 20, 16);
    d.SetColor({0, 1, 0, 1});
    // The width stays set for the line at the end too. The ring of radius 10 covers distances 9 to
    // 11 from (14, 16), and its probe at (23.5, 16.5) lies about 9.5 away.
    d.SetLineWidth(2);
    d.Circle(Mode::Line, 14, 16, 10);
    d.SetColor({1, 1, 0, 1});
    d.Rectangle(Mode::Fill, -28, -28, 24, 20, 6);
    d.SetColor({1, 0, 0, 1});
    d.Rectangle(Mode::Fill, 6, -20, 8, 8);
    // Additive holds for the circle alone. Where it overlaps the red square, (255, 0, 0) + (0, 0,
    // 255) gives (255, 0, 255); opaque alpha blending would leave plain blue there.
    d.SetBlendMode(engine::BlendMode::Additive);
    d.SetColor({0, 0, 1, 1});
    d.Circle(Mode::Fill, 16, -16, 10);
    d.SetBlendMode(engine::BlendMode::Alpha);
    d.SetColor({1, 1, 1, 1});
    d.Push();
    // Half the diagonal is 4 * sqrt(2), about 5.66, so the turned square covers (4.5, 0.5), which
    // an unturned one, ending at x = 4, would leave bare. Pop has to come before Print, or the
    // text would be turned as well.
    d.Rotate(std::numbers::pi_v<float> / 4);
    d.Rectangle(Mode::Fill, -4, -4, 8, 8);
    d.Pop();
    d.Print("ab", 0, 31);
    d.SetColor({0, 1, 1, 1});
    // Two wide around y = -31, it covers y from -32 to -30: exactly the bottom rows, 62 and 63.
    d.Line(-30, -31, 30, -31);
  };
  auto frame = RenderFrame();
  // Pixel (column, row from the top) is centred on x = column - 31.5, y = 31.5 - row.
  struct Probe {
    const char* what;
    int column, row;
    Rgba rgba;
  };
  const Probe probes[] = {
      {"inside the red rectangle", 10, 15, {255, 0, 0, 255}},
      {"on the green ring", 55, 15, {0, 255, 0, 255}},
      {"inside the ring: nothing", 45, 15, {0, 0, 0, 255}},
      {"inside the yellow rounded rectangle", 15, 49, {255, 255, 0, 255}},
      {"past its rounded corner", 4, 59, {0, 0, 0, 255}},
      {"blue added to red", 41, 47, {255, 0, 255, 255}},
      {"blue added to nothing", 51, 47, {0, 0, 255, 255}},
      {"the middle of the turned square", 31, 31, {255, 255, 255, 255}},
      {"within the square's corner turned onto the x axis", 36, 31, {255, 255, 255, 255}},
      {"where the square's corner was before it turned", 36, 27, {0, 0, 0, 255}},
      {"the line, 2 wide", 32, 62, {0, 255, 255, 255}},
      {"its other row", 32, 63, {0, 255, 255, 255}},
      {"the letter a", 33, 3, {255, 255, 255, 255}},
      {"between a and b", 37, 3, {0, 0, 0, 255}},
  };
  for (const Probe& p : probes) EXPECT_EQ(PixelAt(*frame, p.column, p.row), p.rgba) << p.what;
  EXPECT_TRUE(ui_test::LooksLike(*frame, kData, "draw_canvas.png"));
}

using testing_support::ApiName;

INSTANTIATE_TEST_SUITE_P(Apis, DrawPixelTest, ::testing::Values(GlApi::Desktop33, GlApi::Es30), ApiName);

}  // namespace
