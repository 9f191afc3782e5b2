// The quads sprites and textures fill: positions in the widget's local
// space and texture coordinates in the atlas, for each sprite type.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UISprite.h"
#include "uikit/UITexture.h"
#include "UiFixture.h"

namespace {

using uikit::UISprite;
using Type = UISprite::Type;
using Direction = UISprite::FillDirection;

// A quad as its bottom-left and top-right corners (x0 y0 x1 y1) and texture
// coordinates, for quads that are rectangles.
struct Box {
  float x0, y0, x1, y1;
};

class SpriteGeometry : public ui_test::UiFixture {
 protected:
  // A 64x64 atlas: "frame" 30x30 at the top left with 10-pixel borders,
  // "tile" 20x20 at (32, 0), "padded" 16x16 at (0, 32) with 2 pixels of padding all round.
  SpriteGeometry() {
    atlas = Atlas("atlas", {{.name = "frame", .x = 0, .y = 0, .width = 30, .height = 30, .borderLeft = 10,
                             .borderBottom = 10, .borderRight = 10, .borderTop = 10},
                            {.name = "tile", .x = 32, .y = 0, .width = 20, .height = 20},
                            {.name = "padded", .x = 0, .y = 32, .width = 16, .height = 16, .paddingLeft = 2,
                             .paddingBottom = 2, .paddingRight = 2, .paddingTop = 2}});
    sprite = engine::GameObject::Create("sprite")->AddComponent<UISprite>();
    sprite->SetAtlas(atlas);
  }

  uikit::UIGeometry Fill(const std::string& name, Type type, int width, int height) {
    sprite->SetSpriteName(name);
    sprite->SetType(type);
    sprite->SetDimensions(width, height);
    uikit::UIGeometry g;
    sprite->OnFill(g);
    return g;
  }
  static Box Positions(const uikit::UIGeometry& g, int quad) {
    return {g.verts[quad * 4].x, g.verts[quad * 4].y, g.verts[quad * 4 + 2].x, g.verts[quad * 4 + 2].y};
  }
  static Box Uvs(const uikit::UIGeometry& g, int quad) {
    return {g.uvs[quad * 4].x, g.uvs[quad * 4].y, g.uvs[quad * 4 + 2].x, g.uvs[quad * 4 + 2].y};
  }

  UISprite* sprite = nullptr;
};

void ExpectBox(Box actual, Box expected, const std::string& what) {
  EXPECT_NEAR(actual.x0, expected.x0, 1e-4) << what;
  EXPECT_NEAR(actual.y0, expected.y0, 1e-4) << what;
  EXPECT_NEAR(actual.x1, expected.x1, 1e-4) << what;
  EXPECT_NEAR(actual.y1, expected.y1, 1e-4) << what;
}

TEST_F(SpriteGeometry, ASlicedSpriteKeepsItsBordersAndStretchesItsMiddle) {
  auto g = Fill("frame", Type::Sliced, 100, 60);  // centred: x -50..50, y -30..30
  ASSERT_EQ(g.verts.size(), 36u) << "nine quads";
  const float xs[] = {-50, -40, 40, 50}, ys[] = {-30, -20, 20, 30};
  // The sprite is the top 30 rows of the 64-row image: v from 34/64 to 1.
  const float us[] = {0, 10 / 64.0f, 20 / 64.0f, 30 / 64.0f}, vs[] = {34 / 64.0f, 44 / 64.0f, 54 / 64.0f, 1};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      const int q = row * 3 + column;
      const std::string name = "quad " + std::to_string(q);
      ExpectBox(Positions(g, q), {xs[column], ys[row], xs[column + 1], ys[row + 1]}, name);
      ExpectBox(Uvs(g, q), {us[column], vs[row], us[column + 1], vs[row + 1]}, name);
    }
  sprite->SetFillCenter(false);
  EXPECT_EQ(Fill("frame", Type::Sliced, 100, 60).verts.size(), 32u) << "the middle left out";
}

TEST_F(SpriteGeometry, BordersShrinkTogetherInASmallerWidget) {
  auto g = Fill("frame", Type::Sliced, 16, 40);
  // 20 pixels of border across 16: each side 8; the middle column has no width.
  ExpectBox(Positions(g, 0), {-8, -20, 0, -10}, "bottom left");
  ExpectBox(Positions(g, 1), {0, -20, 8, -10}, "bottom right, the middle column dropped");
  EXPECT_EQ(g.verts.size(), 24u);
}

TEST_F(SpriteGeometry, ATiledSpriteRepeatsAndCutsTheLastTile) {
  auto g = Fill("tile", Type::Tiled, 50, 20);
  ASSERT_EQ(g.verts.size(), 12u);
  ExpectBox(Positions(g, 0), {-25, -10, -5, 10}, "first");
  ExpectBox(Positions(g, 2), {15, -10, 25, 10}, "the cut one");
  ExpectBox(Uvs(g, 2), {0.5f, 44 / 64.0f, 0.5f + 10 / 64.0f, 1}, "half a tile's coordinates");
}

TEST_F(SpriteGeometry, PaddingScalesWithASimpleSprite) {
  auto g = Fill("padded", Type::Simple, 40, 40);  // twice the 20x20 of sprite and padding
  ASSERT_EQ(g.verts.size(), 4u);
  ExpectBox(Positions(g, 0), {-16, -16, 16, 16}, "inside 4 units of padding");
  ExpectBox(Uvs(g, 0), {0, 16 / 64.0f, 0.25f, 0.5f}, "the sprite's own pixels");
}

TEST_F(SpriteGeometry, FilledSpritesShowTheirPart) {
  // "tile" over a 40x40 widget centred on the origin; u 0.5..0.8125, v 0.6875..1.
  struct Case {
    std::string name;
    Direction direction;
    float amount;
    bool invert;
    std::vector<Box> quads;
  };
  const float u0 = 0.5f, u1 = 52 / 64.0f, v0 = 44 / 64.0f, v1 = 1;
  const std::vector<Case> cases = {
      {"horizontal, a quarter", Direction::Horizontal, 0.25f, false, {{-20, -20, -10, 20}}},
      {"horizontal inverted", Direction::Horizontal, 0.25f, true, {{10, -20, 20, 20}}},
      {"vertical, three quarters", Direction::Vertical, 0.75f, false, {{-20, -20, 20, 10}}},
      {"vertical inverted", Direction::Vertical, 0.75f, true, {{-20, -10, 20, 20}}},
      {"radial 360, a half: the right two quarters", Direction::Radial360, 0.5f, false,
       {{0, 0, 20, 20}, {0, -20, 20, 0}}},
      {"radial 180, a half: the left half", Direction::Radial180, 0.5f, false, {{-20, -20, 0, 20}}},
      {"empty", Direction::Radial90, 0, false, {}},
  };
  for (const Case& c : cases) {
    sprite->SetFillDirection(c.direction);
    sprite->SetFillAmount(c.amount);
    sprite->SetInvert(c.invert);
    auto g = Fill("tile", Type::Filled, 40, 40);
    ASSERT_EQ(g.verts.size(), c.quads.size() * 4) << c.name;
    for (std::size_t q = 0; q < c.quads.size(); ++q) {
      // Corners may come in another order in a radial quad: compare the box they span.
      Box span{1e9, 1e9, -1e9, -1e9}, uv{1e9, 1e9, -1e9, -1e9};
      for (int i = 0; i < 4; ++i) {
        const auto& p = g.verts[q * 4 + i];
        const auto& t = g.uvs[q * 4 + i];
        span = {std::min(span.x0, p.x), std::min(span.y0, p.y), std::max(span.x1, p.x), std::max(span.y1, p.y)};
        uv = {std::min(uv.x0, t.x), std::min(uv.y0, t.y), std::max(uv.x1, t.x), std::max(uv.y1, t.y)};
      }
      ExpectBox(span, c.quads[q], c.name);
      const Box& b = c.quads[q];
      ExpectBox(uv, {u0 + (b.x0 + 20) / 40 * (u1 - u0), v0 + (b.y0 + 20) / 40 * (v1 - v0),
                     u0 + (b.x1 + 20) / 40 * (u1 - u0), v0 + (b.y1 + 20) / 40 * (v1 - v0)},
                c.name + ": coordinates follow the positions");
    }
  }
}

TEST_F(SpriteGeometry, ARadialFillSweepsByAngle) {
  sprite->SetFillDirection(Direction::Radial360);
  // An eighth of the turn from the top: 45 degrees, a triangle from the centre up to the top-right corner.
  sprite->SetFillAmount(0.125f);
  auto g = Fill("tile", Type::Filled, 40, 40);
  ASSERT_EQ(g.verts.size(), 4u);
  const std::vector<engine::Vector3> eighth = {{0, 0, 0}, {0, 20, 0}, {20, 20, 0}, {20, 20, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(g.verts[i].x, eighth[i].x, 1e-4) << i;
    EXPECT_NEAR(g.verts[i].y, eighth[i].y, 1e-4) << i;
  }
  // A sixteenth: 22.5 degrees, the edge meets the top at tan(22.5) of the half width.
  sprite->SetFillAmount(0.0625f);
  g = Fill("tile", Type::Filled, 40, 40);
  EXPECT_NEAR(g.verts[2].x, 20 * std::tan(3.14159265f / 8), 1e-3);
  EXPECT_NEAR(g.verts[2].y, 20, 1e-4);
  // Inverted, it runs the other way: into the top-left quarter.
  sprite->SetInvert(true);
  g = Fill("tile", Type::Filled, 40, 40);
  EXPECT_NEAR(g.verts[2].x, -20 * std::tan(3.14159265f / 8), 1e-3);
}

TEST_F(SpriteGeometry, PixelPerfectSizesAndPivots) {
  sprite->SetSpriteName("padded");
  sprite->MakePixelPerfect();
  EXPECT_EQ(sprite->width(), 20) << "the sprite with its padding";
  EXPECT_EQ(sprite->height(), 20);
  sprite->SetPivot(uikit::UIWidget::Pivot::TopLeft);
  auto corners = sprite->localCorners();
  EXPECT_EQ(corners[0].x, 0);
  EXPECT_EQ(corners[0].y, -20);
  EXPECT_EQ(corners[2].x, 20);
  EXPECT_EQ(corners[2].y, 0);
  sprite->SetType(Type::Sliced);
  sprite->SetDimensions(70, 50);
  sprite->MakePixelPerfect();
  EXPECT_EQ(sprite->width(), 70) << "a sliced sprite keeps its size";

  auto* picture = engine::GameObject::Create("picture")->AddComponent<uikit::UITexture>();
  picture->SetTexture(atlas->texture());
  picture->SetUvRect({0.25f, 0.5f, 0.5f, 0.25f});
  picture->MakePixelPerfect();
  EXPECT_EQ(picture->width(), 32);
  EXPECT_EQ(picture->height(), 16);
  uikit::UIGeometry g;
  picture->OnFill(g);
  ExpectBox(Uvs(g, 0), {0.25f, 0.5f, 0.75f, 0.75f}, "the part shown");
}

}  // namespace
