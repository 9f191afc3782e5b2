/*
 * Builds a sprite's quads from its atlas entry, the widget's corners and the sprite type. OnFill
 * first works out the texture rectangle, then branches: Sliced and Tiled keep padding at pixel
 * size, while Simple and Filled scale it with the widget. Partial straight fills cut both the
 * rectangle and its texture coordinates; radial fills are split into sectors that AddSector trims
 * one by one. A missing sprite or texture, or an empty sprite, yields no geometry.
 */
#include "uikit/UISprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace uikit {
namespace {

using engine::Vector2;

// A rectangle and its texture coordinates.
struct Rect {
  float x0, y0, x1, y1;
};

struct Quads {
  UIGeometry& geometry;
  engine::Color32 colour;

  void Add(Rect r, Rect uv) {
    // Drops empty or inverted rectangles, such as a sliced column whose border is 0.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    const engine::Vector3 corners[4] = {{r.x0, r.y0, 0}, {r.x0, r.y1, 0}, {r.x1, r.y1, 0}, {r.x1, r.y0, 0}};
    const Vector2 uvs[4] = {{uv.x0, uv.y0}, {uv.x0, uv.y1}, {uv.x1, uv.y1}, {uv.x1, uv.y0}};
    geometry.AddQuad(corners, uvs, colour);
  }
  // A quad of four points, texture coordinates mapped from `area` onto `uv`.
  void Add(const Vector2 (&points)[4], Rect area, Rect uv) {
    engine::Vector3 corners[4];
    Vector2 uvs[4];
    for (int i = 0; i < 4; ++i) {
      corners[i] = {points[i].x, points[i].y, 0};
      // Interpolates by position, so a cut shape shows the matching part of the picture instead of
      // squeezing it.
      uvs[i] = {uv.x0 + (points[i].x - area.x0) / (area.x1 - area.x0) * (uv.x1 - uv.x0),
                uv.y0 + (points[i].y - area.y0) / (area.y1 - area.y0) * (uv.y1 - uv.y0)};
    }
    geometry.AddQuad(corners, uvs, colour);
  }
};

// A sector of a radial fill: the parallelogram with corner `pivot` and
// edges towards `from` and `to`, swept from the first edge to the second.
struct Sector {
  Vector2 pivot, from, to;
};

// The part of a sector within `amount` of its quarter turn (measured on the
// sector as if it were a square): a quad, its last point doubled when the
// part is a triangle.
void AddSector(Quads& quads, const Sector& s, float amount, Rect area, Rect uv) {
  if (amount <= 0) return;
  // Maps sector coordinates to points: a runs along the first edge and b along the second, with
  // (0, 0) at the pivot.
  auto at = [&](float a, float b) {
    return Vector2{s.pivot.x + a * (s.from.x - s.pivot.x) + b * (s.to.x - s.pivot.x),
                   s.pivot.y + a * (s.from.y - s.pivot.y) + b * (s.to.y - s.pivot.y)};
  };
  Vector2 points[4];
  if (amount >= 1) {
    points[0] = at(0, 0), points[1] = at(1, 0), points[2] = at(1, 1), points[3] = at(0, 1);
  } else {
    const float angle = amount * 1.57079632679f;
    if (amount <= 0.5f) {
      // Up to half, the sweep line leaves through the side opposite the second edge: amount 0.25
      // is 22.5 degrees and ends at (1, 0.41).
      const Vector2 edge = at(1, std::tan(angle));
      points[0] = at(0, 0), points[1] = at(1, 0), points[2] = edge, points[3] = edge;
    } else {
      // Past half it leaves through the far side instead: amount 0.75 ends at (0.41, 1), and the
      // corner (1, 1) is included.
      points[0] = at(0, 0), points[1] = at(1, 0), points[2] = at(1, 1), points[3] = at(std::tan(1.57079632679f - angle), 1);
    }
  }
  quads.Add(points, area, uv);
}

}  // namespace

void UISprite::SetFillAmount(float amount) {
  // NaN counts as empty, since std::clamp would let it through.
  float kept = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
  SetAndMark(fillAmount_, kept);
}

void UISprite::MakePixelPerfect() {
  const UISpriteData* s = sprite();
  // Sliced and tiled sprites are meant to stretch or repeat, so they keep their size and only have
  // their position rounded.
  if (s && (type_ == Type::Simple || type_ == Type::Filled))
    SetDimensions(s->width + s->paddingLeft + s->paddingRight, s->height + s->paddingBottom + s->paddingTop);
  if (gameObject()) {
    engine::Vector3& p = transform().localPosition;
    p = {std::round(p.x), std::round(p.y), std::round(p.z)};
  }
}

void UISprite::OnFill(UIGeometry& geometry) {
  const UISpriteData* s = sprite();
  engine::Texture* texture = mainTexture();
  // The positive size also guarantees that the tiling loops below advance.
  if (!s || !texture || s->width <= 0 || s->height <= 0) return;
  const float texW = static_cast<float>(texture->width()), texH = static_cast<float>(texture->height());
  // The image's rows run from the top, texture coordinates from the bottom.
  const Rect uv{s->x / texW, 1 - (s->y + s->height) / texH, (s->x + s->width) / texW, 1 - s->y / texH};
  const auto corners = localCorners();
  const Rect widget{corners[0].x, corners[0].y, corners[2].x, corners[2].y};
  Quads quads{geometry, engine::Color32::From(color())};

  if (type_ == Type::Sliced || type_ == Type::Tiled) {
    // Padding and borders keep their pixel size.
    const Rect area{widget.x0 + s->paddingLeft, widget.y0 + s->paddingBottom, widget.x1 - s->paddingRight,
                    widget.y1 - s->paddingTop};
    if (type_ == Type::Tiled) {
      const float tileW = static_cast<float>(s->width), tileH = static_cast<float>(s->height);
      // Tiles start at the bottom left, and the last ones are cut: a width of 100 with 40 wide
      // tiles gives 40, 40 and 20, the last showing half the picture's width.
      for (float y = area.y0; y < area.y1; y += tileH) {
        const float h = std::min(tileH, area.y1 - y);
        for (float x = area.x0; x < area.x1; x += tileW) {
          const float w = std::min(tileW, area.x1 - x);
          quads.Add({x, y, x + w, y + h},
                    {uv.x0, uv.y0, uv.x0 + (uv.x1 - uv.x0) * w / tileW, uv.y0 + (uv.y1 - uv.y0) * h / tileH});
        }
      }
      return;
    }
    // Borders shrink together when the widget is smaller than they are.
    const float width = area.x1 - area.x0, height = area.y1 - area.y0;
    const float bx = s->borderLeft + s->borderRight, by = s->borderBottom + s->borderTop;
    // Borders of 10 and 10 in a width of 10 give 0.5, so each is drawn 5 wide. The texture
    // coordinates below still span the whole border, which is squeezed rather than cropped.
    const float sx = bx > width && bx > 0 ? width / bx : 1, sy = by > height && by > 0 ? height / by : 1;
    const float xs[4] = {area.x0, area.x0 + s->borderLeft * sx, area.x1 - s->borderRight * sx, area.x1};
    const float ys[4] = {area.y0, area.y0 + s->borderBottom * sy, area.y1 - s->borderTop * sy, area.y1};
    const float us[4] = {uv.x0, uv.x0 + s->borderLeft / texW, uv.x1 - s->borderRight / texW, uv.x1};
    const float vs[4] = {uv.y0, uv.y0 + s->borderBottom / texH, uv.y1 - s->borderTop / texH, uv.y1};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        // Without its centre the sprite is a frame of up to eight quads.
        if (row == 1 && column == 1 && !fillCenter_) continue;
        quads.Add({xs[column], ys[row], xs[column + 1], ys[row + 1]}, {us[column], vs[row], us[column + 1], vs[row + 1]});
      }
    return;
  }

  // Simple and Filled: padding scales with the widget.
  const float outerW = static_cast<float>(s->width + s->paddingLeft + s->paddingRight);
  const float outerH = static_cast<float>(s->height + s->paddingBottom + s->paddingTop);
  // A sprite 80 wide with padding of 10 on both sides counts as 100; in a widget 200 wide the
  // factor is 2 and each inset is 20.
  const float kx = (widget.x1 - widget.x0) / outerW, ky = (widget.y1 - widget.y0) / outerH;
  const Rect area{widget.x0 + s->paddingLeft * kx, widget.y0 + s->paddingBottom * ky,
                  widget.x1 - s->paddingRight * kx, widget.y1 - s->paddingTop * ky};
  if (type_ == Type::Simple) {
    const engine::Vector3 corners[4] = {{area.x0, area.y0, 0}, {area.x0, area.y1, 0}, {area.x1, area.y1, 0}, {area.x1, area.y0, 0}};
    const Vector2 uvs[4] = {{uv.x0, uv.y0}, {uv.x0, uv.y1}, {uv.x1, uv.y1}, {uv.x1, uv.y0}};
    // Bypasses quads, whose one colour could not carry separate corner colours.
    geometry.AddQuad(corners, uvs, SimpleQuadColours());
    return;
  }
  if (fillAmount_ >= 1) {
    quads.Add(area, uv);
    return;
  }
  const float f = fillAmount_;
  switch (fillDirection_) {
    case FillDirection::Horizontal: {
      // Position and texture shrink by the same share, so the picture is uncovered, not scaled.
      // Inverted, it grows from the right edge.
      const float w = (area.x1 - area.x0) * f, u = (uv.x1 - uv.x0) * f;
      if (invert_)
        quads.Add({area.x1 - w, area.y0, area.x1, area.y1}, {uv.x1 - u, uv.y0, uv.x1, uv.y1});
      else
        quads.Add({area.x0, area.y0, area.x0 + w, area.y1}, {uv.x0, uv.y0, uv.x0 + u, uv.y1});
      return;
    }
    case FillDirection::Vertical: {
      const float h = (area.y1 - area.y0) * f, v = (uv.y1 - uv.y0) * f;
      if (invert_)
        quads.Add({area.x0, area.y1 - h, area.x1, area.y1}, {uv.x0, uv.y1 - v, uv.x1, uv.y1});
      else
        quads.Add({area.x0, area.y0, area.x1, area.y0 + h}, {uv.x0, uv.y0, uv.x1, uv.y0 + v});
      return;
    }
    // The radial directions go on below.
    default: break;
  }
  const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
  Sector sectors[4];
  int count = 0;
  if (fillDirection_ == FillDirection::Radial90) {
    sectors[count++] = {{area.x0, area.y0}, {area.x0, area.y1}, {area.x1, area.y0}};
  } else if (fillDirection_ == FillDirection::Radial180) {
    const Vector2 middle{cx, area.y0}, up{cx, area.y1};
    // Sectors are listed in sweep order, each ending on the edge where the next begins: here from
    // the left over the top to the right.
    sectors[count++] = {middle, {area.x0, area.y0}, up};
    sectors[count++] = {middle, up, {area.x1, area.y0}};
  } else {
    const Vector2 centre{cx, cy}, up{cx, area.y1}, right{area.x1, cy}, down{cx, area.y0}, left{area.x0, cy};
    sectors[count++] = {centre, up, right};
    sectors[count++] = {centre, right, down};
    sectors[count++] = {centre, down, left};
    sectors[count++] = {centre, left, up};
  }
  if (invert_) {
    // Reversing both the order and each sector's edges runs the sweep backwards, so a full circle
    // goes anticlockwise from the top.
    std::reverse(sectors, sectors + count);
    for (int i = 0; i < count; ++i) std::swap(sectors[i].from, sectors[i].to);
  }
  // Spreads the fill over the sectors in turn: 0.6 of four is 2.4, giving 1, 1, 0.4 and 0.
  for (int i = 0; i < count; ++i) AddSector(quads, sectors[i], std::clamp(f * count - i, 0.0f, 1.0f), area, uv);
}

}  // namespace uikit
