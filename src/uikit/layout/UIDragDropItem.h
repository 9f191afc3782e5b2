#pragma once
// Drag and drop. A UIDragDropItem follows the pointer once dragged: it
// moves under the UIDragDropRoot (so that it draws above the rest) with
// its collider off (so that the pointer finds what lies beneath), and at
// the release it goes into the UIDragDropContainer it was dropped on (its
// reparentTarget, or the container's own object), or back where it came
// from; a grid or table it lands in is laid out again. Derived items
// change what happens through the three OnDragDrop hooks.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"

namespace uikit {

class UIDragDropRoot : public engine::Component {
 public:
  // The enabled root, or nullptr.
  static engine::Transform* root();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class UIDragDropContainer : public engine::Component {
 public:
  // Where dropped items go; the container's own object when empty.
  engine::Ref<engine::GameObject> reparentTarget;
};

class UIDragDropItem : public engine::Component, public UIEventReceiver {
 public:
  enum class Restriction { None, Horizontal, Vertical };

  // A drag starts only along the restricted axis.
  Restriction restriction = Restriction::None;
  bool isDragging() const { return dragging_; }

  void OnDragStart() override;
  void OnDrag(engine::Vector2 delta) override;
  void OnDragEnd() override;

 protected:
  virtual void OnDragDropStart();
  // `delta` in the item's parent's space.
  virtual void OnDragDropMove(engine::Vector3 delta);
  // `surface`: the object under the pointer at the release, or nullptr.
  virtual void OnDragDropRelease(engine::GameObject* surface);

  engine::Transform* originalParent() const { return parent_; }

 private:
  void Relayout(engine::Transform* parent) const;

  engine::Transform* parent_ = nullptr;
  bool dragging_ = false;
};

}  // namespace uikit
