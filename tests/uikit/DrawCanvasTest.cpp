// The drawing canvas on the NullDevice (see DrawFixture.h): the quads each
// shape becomes, measured by their area and extent; draw calls by blend mode
// and texture; the transform stack; sprites, textures and text; which frame
// and which camera draw what; and a steady frame allocating nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "DrawFixture.h"
#include "TextFixtures.h"
#include "support/AllocationCount.h"

namespace {

using Mode = uikit::DrawCanvas::Mode;
using engine::Vertex;
// Issues drawing commands to a canvas inside a frame, then measures the vertices that reached the
// NullDevice. DrawFrame takes the commands as a function and Drawn gives back the vertices;
// MeasureOf reduces them to a quad count, an area and an extent, while other tests compare
// corners, draw calls or targets directly. Settings such as line width and blend mode stay on a
// canvas from one frame to the next, whereas the shapes issued and the transform do not.
constexpr float kPi = std::numbers::pi_v<float>;

// The quads drawn, the area their triangles cover and their extent.
struct Measure {
  int quads = 0;
  float area = 0;
  // Starts inside out, so the first vertex sets all four sides; with no vertices x0 stays above
  // x1.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Half the cross product of two sides, made positive so the winding does not matter. For (0, 0),
// (10, 0), (0, 10): |10 * 10 - 0 * 10| / 2 = 50. A corner given twice yields 0.
float TriangleArea(const Vertex& a, const Vertex& b, const Vertex& c) {
  return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// Splits every four vertices into the triangles 0-1-2 and 0-2-3. Overlaps are not taken off, so
// quads covering the same ground raise the total above the shape's area.
Measure MeasureOf(const std::vector<Vertex>& v) {
  Measure m;
  m.quads = static_cast<int>(v.size() / 4);
  for (std::size_t q = 0; q + 3 < v.size(); q += 4)
    m.area += TriangleArea(v[q], v[q + 1], v[q + 2]) + TriangleArea(v[q], v[q + 2], v[q + 3]);
  for (const Vertex& p : v) {
    m.x0 = std::min(m.x0, p.x), m.y0 = std::min(m.y0, p.y);
    m.x1 = std::max(m.x1, p.x), m.y1 = std::max(m.y1, p.y);
  }
  return m;
}

using DrawCanvasTest = ui_test::DrawFixture;

TEST_F(DrawCanvasTest, EachShapeCoversItsAreaWithinItsExtent) {
  struct Case {
    const char* what;
    std::function<void(uikit::DrawCanvas&)> draw;
    int quads;
    float area, x0, y0, x1, y1;
  };
  const float square[] = {0, 0, 10, 0, 10, 10, 0, 10};
  // A 20 by 20 square less its upper right 10 by 10: 300. The corner at (10, 10) points inward, so
  // a fan from (20, 0) would cover ground outside the shape.
  const float ell[] = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
  const float ellClockwise[] = {0, 20, 10, 20, 10, 10, 20, 10, 20, 0, 0, 0};
  // A comb of three teeth 5 wide and 7 high on a back 30 by 3.
  const float comb[] = {0, 0, 30, 0, 30, 10, 25, 10, 25, 3, 20, 3, 20, 10, 15, 10, 15, 3, 10, 3, 10, 10, 5, 10, 5, 3, 0, 3};
  const float corner[] = {0, 0, 10, 0, 10, 10};
  const float triangle[] = {0, 0, 10, 0, 0, 10};
  // A regular n-gon of radius r covers n r² sin(2π / n) / 2.
  auto ngon = [](int n, float r) { return n * r * r * std::sin(2 * kPi / n) / 2; };
  // A ring's corners, where chords of a 32-gon meet, lie a mitre further out
  // than half its width; an open curve ends square across its end chord.
  const float mitre = 1 / std::cos(kPi / 32), butt = std::sin(kPi / 32);
  // For the rounded rectangle, four corner squares of 10 by 10 give way to a 16-gon of radius 10,
  // four segments a corner: 5000 - 400 + 306.1 = 4906.1.
  const Case cases[] = {
      {"a filled rectangle: one quad", [](auto& d) { d.Rectangle(Mode::Fill, 10, 20, 100, 50); }, 1, 5000, 10, 20, 110,
       70},
      {"a rectangle of negative size", [](auto& d) { d.Rectangle(Mode::Fill, 110, 70, -100, -50); }, 1, 5000, 10, 20,
       110, 70},
      {"an outlined rectangle: a band 2 wide on its edges",
       [](auto& d) {
         // One unit to each side of the edge: 9 to 111 and 19 to 71 outside, 11 to 109 and 21 to
         // 69 inside, so 5304 - 4704 = 600.
         d.SetLineWidth(2);
         d.Rectangle(Mode::Line, 10, 20, 100, 50);
       },
       4, 102 * 52 - 98 * 48, 9, 19, 111, 71},
      {"a rounded rectangle: its corners cut by quarter circles of 4 segments",
       [](auto& d) { d.Rectangle(Mode::Fill, 0, 0, 100, 50, 10, 4); }, 10, 5000 - 400 + ngon(16, 10), 0, 0, 100, 50},
      {"a filled circle of 32 segments: 16 quads", [](auto& d) { d.Circle(Mode::Fill, 0, 0, 10, 32); }, 16,
       ngon(32, 10), -10, -10, 10, 10},
      {"an outlined circle: a ring 2 wide",
       [](auto& d) {
         // The expected area is that of a true ring, 40π = 125.66. The 32 chords are 1.9603 long,
         // so the quads cover 32 * 1.9603 * 2 = 125.46, within the half percent allowed.
         d.SetLineWidth(2);
         d.Circle(Mode::Line, 0, 0, 10, 32);
       },
       32, kPi * (11 * 11 - 9 * 9), -10 - mitre, -10 - mitre, 10 + mitre, 10 + mitre},
      {"a filled quarter arc: the slice", [](auto& d) { d.Arc(Mode::Fill, 0, 0, 10, 0, kPi / 2, 8); }, 4,
       ngon(32, 10) / 4, 0, 0, 10, 10},
      {"a quarter arc as a line: the curve",
       [](auto& d) {
         // Eight segments to a quarter are the steps of a 32-gon. The first chord leaves (10, 0)
         // leaning by π / 32, so its square end dips sin(π / 32) = 0.098 below the axis.
         d.SetLineWidth(2);
         d.Arc(Mode::Line, 0, 0, 10, 0, kPi / 2, 8);
       },
       8, kPi / 4 * (11 * 11 - 9 * 9), -butt, -butt, 10 + std::cos(kPi / 32), 10 + std::cos(kPi / 32)},
      {"a line 4 wide", [](auto& d) {
         d.SetLineWidth(4);
         d.Line(0, 0, 10, 0);
       },
       1, 40, 0, -2, 10, 2},
      {"a polyline turning a right angle, mitred",
       [&](auto& d) {
         // The legs meet in a mitre at (11, -1) outside and (9, 1) inside, so each is a trapezoid
         // of sides 9 and 11, 2 wide: 20, and 40 for both.
         d.SetLineWidth(2);
         d.Polyline(corner);
       },
       2, 40, 0, -1, 11, 10},
      {"a convex polygon: a fan", [&](auto& d) { d.Polygon(Mode::Fill, square); }, 1, 100, 0, 0, 10, 10},
      {"a concave polygon: four triangles", [&](auto& d) { d.Polygon(Mode::Fill, ell); }, 4, 300, 0, 0, 20, 20},
      {"the same, wound clockwise", [&](auto& d) { d.Polygon(Mode::Fill, ellClockwise); }, 4, 300, 0, 0, 20, 20},
      {"a comb: a triangle for each corner but two", [&](auto& d) { d.Polygon(Mode::Fill, comb); }, 12, 90 + 3 * 35, 0,
       0, 30, 10},
      {"an outlined polygon: its perimeter times the width",
       [&](auto& d) {
         // Perimeter 10 + 10 + 14.14 = 34.14 at width 1. The two sharp corners reach further out
         // than the right one: 10 + 0.5 + 0.707 = 11.21 against 0.5.
         d.SetLineWidth(1);
         d.Polygon(Mode::Line, triangle);
       },
       3,
       20 + 10 * std::numbers::sqrt2_v<float>, -0.5f, -0.5f,
       10.5f + 0.5f * std::numbers::sqrt2_v<float>, 10 + 0.5f + 0.5f * std::numbers::sqrt2_v<float>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawFrame(c.draw);
    const Measure m = MeasureOf(Drawn());
    EXPECT_EQ(m.quads, c.quads);
    // Relative, since curves are drawn as chords; the extents are held to a fixed 0.01.
    EXPECT_NEAR(m.area, c.area, c.area * 0.005f);
    EXPECT_NEAR(m.x0, c.x0, 0.01f);
    EXPECT_NEAR(m.y0, c.y0, 0.01f);
    EXPECT_NEAR(m.x1, c.x1, 0.01f);
    EXPECT_NEAR(m.y1, c.y1, 0.01f);
  }
}

TEST_F(DrawCanvasTest, QuadsOfOneBlendModeAndTextureFollowingEachOtherAreOneDrawCall) {
  auto a = OneSpriteAtlas("a");
  DrawFrame([&](uikit::DrawCanvas& d) {
    for (int i = 0; i < 10000; ++i) d.Rectangle(Mode::Fill, static_cast<float>(i % 100), static_cast<float>(i / 100), 1, 1);
    d.Circle(Mode::Fill, 0, 0, 5);
    d.Sprite(*a, "box", 0, 0);
    d.Sprite(*a, "box", 20, 0);
    d.Line(0, 0, 10, 10);
    d.SetBlendMode(engine::BlendMode::Additive);
    d.Rectangle(Mode::Fill, 0, 0, 5, 5);
    d.Rectangle(Mode::Line, 0, 0, 5, 5);
    d.SetBlendMode(engine::BlendMode::Alpha);
  });
  const auto& draws = device->draws();
  ASSERT_EQ(draws.size(), 4u);
  const engine::TextureId atlas = a->texture()->DeviceTexture(*device);
  EXPECT_GT(draws[0].indexCount / 6, 10000u) << "the rectangles and the circle";
  EXPECT_NE(draws[0].firstTexture, atlas) << "plain shapes sample the white texture";
  EXPECT_EQ(draws[1].indexCount / 6, 2u);
  EXPECT_EQ(draws[1].firstTexture, atlas);
  // The line shares the rectangles' texture and blend mode, but joining them would draw it under
  // the sprites issued before it.
  EXPECT_EQ(draws[2].indexCount / 6, 1u);
  EXPECT_EQ(draws[2].firstTexture, draws[0].firstTexture);
  // One quad for the fill and four for the outline.
  EXPECT_EQ(draws[3].indexCount / 6, 5u);
  EXPECT_EQ(draws[3].state.blend, engine::BlendMode::Additive);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(draws[i].state.blend, engine::BlendMode::Alpha) << i;
  EXPECT_FALSE(draws[0].state.depthWrite);
}

TEST_F(DrawCanvasTest, TheTransformMovesTurnsAndScalesLaterShapesAndStartsEachFrameAfresh) {
  // Rounded to thousandths, as cos(π / 2) in float is not quite 0 and an exact comparison would
  // fail.
  auto corners = [&] {
    std::vector<engine::Vector2> out;
    for (const Vertex& v : Drawn()) out.push_back({std::round(v.x * 1000) / 1000, std::round(v.y * 1000) / 1000});
    return out;
  };
  using V = std::vector<engine::Vector2>;
  // (1, 1) is scaled to (2, 3), turned to (-3, 2) and moved to (7, 22): the call made last reaches
  // the point first.
  DrawFrame([](uikit::DrawCanvas& d) {
    d.Translate(10, 20);
    d.Rotate(kPi / 2);
    d.Scale(2, 3);
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
  });
  EXPECT_EQ(corners(), (V{{10, 20}, {10, 22}, {7, 22}, {7, 20}})) << "scaled, then turned, then moved";

  DrawFrame([](uikit::DrawCanvas& d) {
    d.Push();
    d.Translate(5, 0);
    d.Push();
    d.Scale(2, 2);
    // Both transforms are in force: x runs from 5 + 2 * 0 = 5 to 5 + 2 * 1 = 7. The next rectangle
    // has lost the scale, the one after it the move too.
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    d.Pop();
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    d.Pop();
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    d.Translate(100, 100);  // left behind at the frame's end
  });
  EXPECT_EQ(corners(), (V{{5, 0}, {7, 0}, {7, 2}, {5, 2}, {5, 0}, {6, 0}, {6, 1}, {5, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  DrawFrame([](uikit::DrawCanvas& d) { d.Rectangle(Mode::Fill, 0, 0, 1, 1); });
  EXPECT_EQ(corners(), (V{{0, 0}, {1, 0}, {1, 1}, {0, 1}})) << "a new frame starts from the identity";

  DrawFrame([](uikit::DrawCanvas& d) {
    d.Translate(3, 4);
    d.Origin();
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    // Nothing was pushed this frame and Origin leaves no entry to pop; the throw does not lose the
    // rectangle already issued.
    EXPECT_THROW(d.Pop(), std::logic_error);
  });
  EXPECT_EQ(corners(), (V{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST_F(DrawCanvasTest, SpritesTexturesAndTextTakeTheirRectanglesAndTheColour) {
  // 16 by 8 of image in a 20 by 12 sprite: 2 + 16 + 2 wide, 1 + 8 + 3 high. Across the texture's
  // 64, u runs from 16/64 = 0.25 to 32/64 = 0.5.
  auto atlas = Atlas("icons", {{.name = "gem", .x = 16, .y = 0, .width = 16, .height = 8, .paddingLeft = 2,
                                .paddingBottom = 1, .paddingRight = 2, .paddingTop = 3}},
                     64, 32);
  auto picture = std::make_shared<engine::Texture2D>(30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 255));
  auto font = text_test::Blocks();
  canvas->SetFont(font);
  canvas->SetFontSize(10);
  canvas->SetColor({1, 0, 0, 0.5f});
  DrawFrame([&](uikit::DrawCanvas& d) {
    d.Sprite(*atlas, "gem", 100, 50);            // 20x12 with its padding
    d.Sprite(*atlas, "gem", 0, 0, 40, 24);       // twice that: the padding scales
    // Draws nothing and throws nothing: the five quads below are two sprites, the picture and two
    // letters.
    d.Sprite(*atlas, "no such sprite", 0, 0);
    d.Texture(picture, -50, -50);
    d.Print("ab", 100, 50);
  });
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 5u * 4);
  auto rect = [&](int quad) {
    const Vertex &a = v[quad * 4], &c = v[quad * 4 + 2];
    return std::vector<float>{a.x, a.y, c.x, c.y};
  };
  auto uv = [&](int quad) {
    const Vertex &a = v[quad * 4], &c = v[quad * 4 + 2];
    return std::vector<float>{a.u, a.v, c.u, c.v};
  };
  EXPECT_EQ(rect(0), (std::vector<float>{102, 51, 118, 59}));
  // Rows from the image's top: texture coordinates from 1 - 8/32 up to 1.
  EXPECT_EQ(uv(0), (std::vector<float>{0.25f, 0.75f, 0.5f, 1}));
  EXPECT_EQ(rect(1), (std::vector<float>{4, 2, 36, 18}));
  EXPECT_EQ(rect(2), (std::vector<float>{-50, -50, -20, -30}));
  EXPECT_EQ(uv(2), (std::vector<float>{0, 0, 1, 1}));
  // The line's top at y 50, the baseline 8 below it: "a" 5 wide, "b" one advance of 6 on.
  EXPECT_EQ(rect(3), (std::vector<float>{100, 42, 105, 50}));
  EXPECT_EQ(rect(4), (std::vector<float>{106, 42, 111, 50}));
  // 0.5 * 255 = 127.5, rounded up to 128; the colour tints sprites, pictures and text alike.
  for (const Vertex& p : v) EXPECT_EQ(p.color, (engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(device->draws().size(), 3u) << "the atlas, the picture, the font";

  canvas->SetFont(nullptr);
  DrawFrame([](uikit::DrawCanvas& d) { EXPECT_THROW(d.Print("ab", 0, 0), std::logic_error); });
}

TEST_F(DrawCanvasTest, WrappedTextGoesDownInLinesAlignedInItsWidth) {
  canvas->SetFont(text_test::Blocks());
  canvas->SetFontSize(10);
  // Five characters at 6 apiece would need 30, so the line breaks at the space, which itself gives
  // no quad: four letters, 16 vertices.
  DrawFrame([](uikit::DrawCanvas& d) { d.Print("ab cd", 0, 0, 14, uikit::TextAlignment::Right); });
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 4u * 4);
  // Two lines of two letters (two advances, 12 wide), 10 apart, flush right in 14.
  EXPECT_FLOAT_EQ(v[0].x, 2);
  EXPECT_FLOAT_EQ(v[0].y, -8);
  EXPECT_FLOAT_EQ(v[8].x, 2);
  EXPECT_FLOAT_EQ(v[8].y, -18);
  EXPECT_FLOAT_EQ(v[12 + 2].x, 13) << "the last letter 5 wide";
}

TEST_F(DrawCanvasTest, AFrameDrawsWhatItIssuedOnlyWithTheCameraChosenAtItsQueue) {
  DrawFrame([](uikit::DrawCanvas& d) {
    for (int i = 0; i < 3; ++i) d.Rectangle(Mode::Fill, 0, 0, 1, 1);
  });
  EXPECT_EQ(MeasureOf(Drawn()).quads, 3);
  EXPECT_EQ(canvas->quadCount(), 3);
  DrawFrame();
  EXPECT_TRUE(device->draws().empty()) << "a frame that issues nothing draws nothing";
  DrawFrame([](uikit::DrawCanvas& d) { d.Circle(Mode::Fill, 0, 0, 1, 8); });
  EXPECT_EQ(MeasureOf(Drawn()).quads, 4) << "only this frame's";

  // A second camera on the layer, into a texture of its own.
  auto* other = Child(root, "other camera")->AddComponent<engine::Camera>();
  other->cullingMask = camera->cullingMask;
  other->targetTexture = std::make_shared<engine::RenderTexture>(8, 8);
  auto drawn = [&] {
    DrawFrame([](uikit::DrawCanvas& d) { d.Rectangle(Mode::Fill, 0, 0, 1, 1); });
    std::vector<bool> onScreen;
    // Target 0 is the screen; the texture's draws have another.
    for (const auto& draw : device->draws()) onScreen.push_back(draw.target == 0);
    return onScreen;
  };
  EXPECT_EQ(drawn(), (std::vector<bool>{true, false})) << "every camera that sees the layer";
  canvas->SetCamera(other);
  EXPECT_EQ(drawn(), std::vector<bool>{false});
  canvas->SetCamera(camera);
  EXPECT_EQ(drawn(), std::vector<bool>{true});
  // Back to one camera, so that each canvas makes a single draw below.
  canvas->SetCamera(nullptr);
  other->SetEnabled(false);

  // A later canvas at a lower queue draws first; renderers sort by queue.
  auto* under = Child(root, "under")->AddComponent<uikit::DrawCanvas>();
  under->SetRenderQueue(2900);
  EXPECT_EQ(under->renderQueue(), 2900);
  DrawFrame([&](uikit::DrawCanvas& d) {
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    under->Rectangle(Mode::Fill, 0, 0, 2, 2);
  });
  ASSERT_EQ(device->draws().size(), 2u);
  EXPECT_FLOAT_EQ(MeasureOf(VerticesOf(device->draws()[0])).area, 4) << "the one under first";
  canvas->SetRenderQueue(2800);
  DrawFrame([&](uikit::DrawCanvas& d) {
    d.Rectangle(Mode::Fill, 0, 0, 1, 1);
    under->Rectangle(Mode::Fill, 0, 0, 2, 2);
  });
  EXPECT_FLOAT_EQ(MeasureOf(VerticesOf(device->draws()[0])).area, 1);
}

TEST_F(DrawCanvasTest, ASteadyFrameOfEveryKindOfCommandAllocatesNothing) {
  if (!testing_support::CanCountAllocations()) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
  auto atlas = OneSpriteAtlas("icons");
  auto picture = std::make_shared<engine::Texture2D>(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
  canvas->SetFont(text_test::DejaVu());
  const float ell[] = {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20};
  // Wrapped once out here, so that building the std::function is not part of the count.
  const std::function<void(uikit::DrawCanvas&)> commands = [&](uikit::DrawCanvas& d) {
      for (int i = 0; i < 50; ++i) {
        d.Push();
        d.Translate(static_cast<float>(i), 0);
        d.Rotate(0.1f * static_cast<float>(i));
        d.Scale(1.5f, 1.5f);
        d.SetColor({1, 0.5f, 0, 1});
        d.Rectangle(Mode::Fill, 0, 0, 10, 10);
        d.Rectangle(Mode::Line, 0, 0, 10, 10, 3);
        d.Circle(Mode::Line, 0, 0, 8);
        d.Arc(Mode::Fill, 0, 0, 8, 0, 2);
        d.Line(0, 0, 5, 5);
        d.Polygon(Mode::Fill, ell);
        d.Polyline(ell);
        // Changes partway through a pass, so the shapes of the next pass use this one's mode, and
        // the first pass of a frame uses the mode the last frame ended in.
        d.SetBlendMode(i % 2 ? engine::BlendMode::Additive : engine::BlendMode::Alpha);
        d.Sprite(*atlas, "box", 0, 0);
        d.Texture(picture, 0, 0);
        d.Print("A score of 12,345 points, a line long enough to wrap", 0, 0, 120);
        d.Pop();
      }
  };
  auto frame = [&] { DrawFrame(commands); };
  // The first frame starts in Alpha and those after it in Additive, which the last pass leaves
  // set, so one frame alone would not be a steady one.
  frame();
  frame();
  EXPECT_EQ(testing_support::AllocationsOf(frame), 0);
  // Shapes, sprite, picture and text alternate textures, four runs a pass, so 50 passes give about
  // 200.
  EXPECT_GT(device->draws().size(), 100u);
}

}  // namespace
