#pragma once
// Scrolls the content of a clipping panel: put on the panel's object, it is
// dragged through its own collider or through UIDragScrollView on the
// content's objects. A drag moves the panel and shifts its clip offset back,
// so the content moves while the clip region stays. Released, the content
// keeps its momentum, slowing by dampenStrength; content dragged past the
// region's edges follows at half the pace and springs back when released.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/layout/UIBounds.h"

namespace uikit {

class UIPanel;

class UIScrollView : public engine::Component, public UIEventReceiver {
 public:
  enum class Movement { Horizontal, Vertical, Unrestricted };
  enum class DragEffect { None, Momentum, MomentumAndSpring };

  Movement movement = Movement::Vertical;
  DragEffect dragEffect = DragEffect::MomentumAndSpring;
  bool restrictWithinPanel = true;
  float dampenStrength = 9;
  float springStrength = 13;

  UIPanel* panel() const;
  // The content's widgets, in the panel's space.
  UIBounds bounds() const;
  // The move (in the panel's space) that would bring the content within
  // the clip region: content smaller than the region goes to its top left.
  engine::Vector3 ConstrainOffset() const;
  // Moves the content by `delta` (panel units), keeping the clip region in place.
  void MoveRelative(engine::Vector3 delta);

  // Local units per second the content moves with after a release.
  engine::Vector3 momentum() const { return momentum_; }
  bool isDragging() const { return pressed_; }

  void Press(bool pressed);
  // A pointer's movement in screen pixels.
  void Drag(engine::Vector2 screenDelta);

  void OnPress(bool pressed) override { Press(pressed); }
  void OnDrag(engine::Vector2 delta) override { Drag(delta); }

 protected:
  void LateUpdate() override;

 private:
  engine::Vector3 Restricted(engine::Vector3 delta) const;

  engine::Vector3 momentum_;
  bool pressed_ = false;
  bool springing_ = false;
  bool draggedThisFrame_ = false;
};

// Forwards presses and drags on its object to the scroll view above it.
class UIDragScrollView : public engine::Component, public UIEventReceiver {
 public:
  UIScrollView* scrollView() const;

  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;
};

}  // namespace uikit
