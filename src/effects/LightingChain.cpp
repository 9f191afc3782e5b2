/*
 * Rebuilds the bolt's points in _linePosList and passes them to the line renderer. Collect splits
 * the span recursively and appends points in order from start to end.
 */
#include "effects/LightingChain.h"

#include "engine/core/Engine.h"

namespace Holmfast {

void LightingChain::Awake() { _lineRender = GetComponent<engine::LineRenderer>(); }

void LightingChain::Update() {
  if (engine::Time::timeScale() == 0) return;
  _linePosList.clear();
  const engine::Transform* from = start();
  const engine::Transform* to = end();
  const engine::Vector3 startPoint = from ? from->position() : engine::Vector3{};
  const engine::Vector3 endPoint = to ? to->position() : engine::Vector3{};
  Collect(startPoint, endPoint, xzOffset);
  // Collect adds just the start of a segment, so joints are not doubled and the final end is still
  // due.
  _linePosList.push_back(endPoint);
  if (engine::LineRenderer* line = _lineRender.get()) {
    line->SetPositionCount(static_cast<int>(_linePosList.size()));
    line->SetPositions(_linePosList);
  }
}

// With an offset of 15 and a detail of 1, the displacement runs 15, 7.5, 3.75, 1.875, 0.9375: four
// splits, 16 segments, 17 points.
void LightingChain::Collect(engine::Vector3 from, engine::Vector3 to, float displacement) {
  if (displacement < detail) {
    _linePosList.push_back(from);
    return;
  }
  // Moves by up to half the displacement either way, on y as well despite the name xzOffset.
  engine::Vector3 middle = (from + to) * 0.5f;
  // Three draws in the order x, y, z.
  middle.x += (Random01() - 0.5f) * displacement;
  middle.y += (Random01() - 0.5f) * displacement;
  middle.z += (Random01() - 0.5f) * displacement;
  // The half nearer the start goes first, which keeps the points in line order.
  Collect(from, middle, displacement / 2);
  Collect(middle, to, displacement / 2);
}

}  // namespace Holmfast
