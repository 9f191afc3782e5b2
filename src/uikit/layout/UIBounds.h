#pragma once
// The box around the widgets of a subtree, in the space of another transform:
// what tables lay out and scroll views keep within their panels.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace uikit {

class UIWidget;

struct UIBounds {
  engine::Vector3 min, max;
  bool empty = true;

  void Encapsulate(engine::Vector3 p);
  engine::Vector3 size() const { return max - min; }
  engine::Vector3 center() const { return (min + max) * 0.5f; }

  // The bounds of every active widget on `content` and below, in
  // `relativeTo`'s local space; empty without widgets.
  static UIBounds OfWidgets(const engine::Transform& relativeTo, const engine::GameObject& content);
  // The same, listing the widgets into `scratch`: a caller that asks every
  // frame keeps one and allocates nothing.
  static UIBounds OfWidgets(const engine::Transform& relativeTo, const engine::GameObject& content,
                            std::vector<UIWidget*>& scratch);
};

}  // namespace uikit
