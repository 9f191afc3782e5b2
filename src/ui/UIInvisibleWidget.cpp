/*
 * Keeps an empty widget in a panel's draw order and passes its render notices on to bound effects.
 * Awake fixes the geometry and installs the notice; Show enables the widget, which starts a check
 * at each frame's end. That check hides the widget once nothing is bound, and otherwise switches
 * its object's scale between the original and zero.
 */
#include "ui/UIInvisibleWidget.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "ui/IBindToWidget.h"

namespace Holmfast {

void UIInvisibleWidget::Awake() {
  _originScale = transform().localScale;
  mTex = std::make_shared<engine::Texture2D>(0, 0, std::vector<std::uint8_t>{});
  // A quad of no area: nothing shows, but the widget holds its place in the
  // panel's draw order, and its geometry is never filled again.
  uikit::UIGeometry quad;
  const engine::Vector3 corners[4] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  const engine::Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  quad.AddQuad(corners, uvs, engine::Color32{255, 255, 255, 255});
  SetFixedGeometry(std::move(quad));
  SetEnabled(false);
  // Written directly so the scale is left alone; the first Show then counts as a change and gets
  // past the equality test in SetRendering.
  _bRendering = false;
  SetRenderNotice([this] { OnDrawCallRender(); });
}

void UIInvisibleWidget::OnEnable() {
  UIWidget::OnEnable();
  check_ = StartRoutine(CheckEveryFrame());
}

void UIInvisibleWidget::OnDisable() {
  StopRoutine(check_);
  UIWidget::OnDisable();
}

void UIInvisibleWidget::Show() {
  _clipPanel = nullptr;
  _scaleRate = 1;
  SetEnabled(true);
  // Restores the original scale before the scale rate is measured below; measured on an object
  // scaled to zero, the rate would be 0.
  SetRendering(true);
  if (!IsTriggerHide) return;
  // The walk starts at the widget's own object and takes the nearest panel that clips. If there is
  // none, _clipPanel stays null and visibility depends on the draw call.
  for (engine::Transform* t = &transform(); t; t = t->parent()) {
    auto* panel = t->gameObject()->GetComponent<uikit::UIPanel>();
    if (!panel || panel->clipping() == uikit::UIPanel::Clipping::None) continue;
    _clipPanel = panel;
    // Converts widget units to panel units: world scales of 0.5 and 0.25 give 2. It is measured
    // only here, so later scale changes need another Show.
    _scaleRate = transform().lossyScale().x / panel->transform().lossyScale().x;
    return;
  }
}

void UIInvisibleWidget::Hide() {
  SetEnabled(false);
  _bRendering = false;
}

void UIInvisibleWidget::SetRendering(bool rendering) {
  if (rendering == _bRendering) return;
  // Called before the flag changes, so rendering() still returns the old value inside the
  // callback.
  if (SetRenderingAction) SetRenderingAction(rendering);
  _bRendering = rendering;
  transform().localScale = rendering ? _originScale : engine::Vector3{0, 0, 0};
}

void UIInvisibleWidget::AddChild(int id, engine::Component* child) {
  auto* bind = dynamic_cast<IBindToWidget*>(child);
  if (!bind) return;
  mBinds.try_emplace(id, Child{engine::Ref<engine::Component>(child), bind});
}

void UIInvisibleWidget::RemoveChild(int id) { mBinds.erase(id); }

void UIInvisibleWidget::OnDrawCallRender() {
  for (auto it = mBinds.begin(); it != mBinds.end();) {
    // The reference is tested before the raw interface pointer beside it is used, since that
    // pointer cannot tell that its component is gone.
    if (!it->second.component) {
      it = mBinds.erase(it);
      continue;
    }
    if (it->second.bind->RendererQueueIsChange()) it->second.bind->ChangeRendererQueue();
    ++it;
  }
}

engine::Routine UIInvisibleWidget::CheckEveryFrame() {
  while (true) {
    // Waiting first gives the caller of Show the rest of the frame to add children; an empty map
    // at the check hides the widget.
    co_await engine::EndOfFrame{};
    CheckVisibility();
  }
}

void UIInvisibleWidget::CheckVisibility() {
  if (mBinds.empty()) {
    Hide();
    return;
  }
  SetRendering(IsTriggerHide && _clipPanel ? InsideClipPanel() : drawCall() != nullptr);
}

// Needs a live _clipPanel, which CheckVisibility tests first. Corners on the edge count as inside.
// With range {0, 0, 200, 100} and no offsets, half the width is 100, so a widget at x = 90 with a
// corner at +20 and rate 1 reaches 110 and is outside.
bool UIInvisibleWidget::InsideClipPanel() const {
  const uikit::UIPanel& panel = *_clipPanel.get();
  const engine::Transform& panelTransform = panel.transform();
  const engine::Vector4 range = panel.clipRange();
  const engine::Vector2 offset = panel.clipOffset();
  const engine::Vector3 centre = engine::Vector3{range.x + offset.x, range.y + offset.y, 0} + panelTransform.localPosition;
  const float halfWidth = range.z / 2, halfHeight = range.w / 2;
  const engine::Vector3 base =
      panelTransform.InverseTransformPoint(transform().position()) + panelTransform.localPosition;
  for (const engine::Vector3& corner : localCorners()) {
    const engine::Vector3 p = base + corner * _scaleRate;
    if (p.x < centre.x - halfWidth || p.x > centre.x + halfWidth || p.y < centre.y - halfHeight ||
        p.y > centre.y + halfHeight)
      return false;
  }
  return true;
}

}  // namespace Holmfast
