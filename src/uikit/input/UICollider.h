#pragma once
// What the UI camera hit-tests: a box in its object's plane, sized to the
// widget on the object (its rectangle, kept up to date), or, without one,
// `size` around `center` in the object's local space.
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"

namespace uikit {

class UICollider : public engine::Component {
 public:
  engine::Vector3 center;
  engine::Vector3 size{100, 100, 0};

  // Enabled colliders on active objects.
  static const std::vector<UICollider*>& enabledColliders();

  // Clockwise from the bottom left, in world space.
  std::array<engine::Vector3, 4> worldCorners() const;
  // Whether a world point (projected onto the box's plane) lies inside.
  bool Contains(engine::Vector3 world) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace uikit
