#pragma once
// The outlines of the canvas's round shapes as points, counter-clockwise
// (y up), appended to a list the caller keeps: arcs of circles and rounded
// rectangles, with as many segments as a radius needs to look round.
#include <vector>

#include "engine/core/RenderMath.h"

namespace uikit {

// The segments of an arc of `sweep` radians whose radius is `pixels` long
// on the screen: a full circle gets 4 √r of them (8 to 256), which keeps
// the chords within a third of a pixel of the circle.
int ArcSegments(float pixels, float sweep);

// segments + 1 points from angle `from` to `to` (radians, counter-clockwise
// from +x), both ends included.
void AppendArc(std::vector<engine::Vector2>& out, engine::Vector2 centre, float radius, float from, float to,
               int segments);

// A rectangle from (x, y) to (x + width, y + height), its sides not
// negative, with corners rounded by
// `radius` (at most half the shorter side), each corner of `segments`.
void AppendRoundedRectangle(std::vector<engine::Vector2>& out, float x, float y, float width, float height,
                            float radius, int segments);

}  // namespace uikit
