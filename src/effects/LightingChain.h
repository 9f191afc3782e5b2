#pragma once
// A lightning bolt between two transforms: every frame (unless the game is
// paused by a time scale of 0) the line renderer gets a fresh jagged path,
// each segment's midpoint moved at random by a displacement that halves at
// every level until it is below `detail`.
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/LineRenderer.h"

namespace Holmfast {

class LightingChain final : public engine::Component {
 public:
  // The ends of the bolt; a missing end stands at the origin.
  engine::Transform* start() const { return start_ ? &start_->transform() : nullptr; }
  void SetStart(engine::Transform* t) { start_ = t ? t->gameObject() : nullptr; }
  engine::Transform* end() const { return end_ ? &end_->transform() : nullptr; }
  void SetEnd(engine::Transform* t) { end_ = t ? t->gameObject() : nullptr; }
  float detail = 1;
  float xzOffset = 15;
  engine::Ref<engine::LineRenderer> _lineRender;
  std::vector<engine::Vector3> _linePosList;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Collect(engine::Vector3 from, engine::Vector3 to, float displacement);
  float Random01() { return uniform_(random_); }

  // Held by their objects, so that a destroyed end reads as gone.
  engine::Ref<engine::GameObject> start_, end_;
  std::mt19937 random_{std::random_device{}()};
  std::uniform_real_distribution<float> uniform_{0.0f, 1.0f};
};

}  // namespace Holmfast
