/*
 * Keeps a widget's colour, size and pivot, joins it to a panel and fits it to its anchors. The
 * setters of depth, colour, size and pivot go through SetAndMark, so a value the widget already
 * has marks nothing, while a real change makes it dirty. Enabling and reparenting both end in
 * ParentHasChanged, which leaves the bookkeeping of the membership to the panel. UpdateAnchors
 * brings the targets' rectangles into the parent's space and passes the sizes to the same setters.
 */
#include "uikit/UIWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"

namespace uikit {

void UIWidget::SetDepth(int depth) { SetAndMark(depth_, depth); }

void UIWidget::SetColor(const engine::Color& color) { SetAndMark(color_, color); }

void UIWidget::SetAlpha(float alpha) {
  engine::Color changed = color_;
  changed.a = alpha;
  SetAndMark(color_, changed);
}

std::array<engine::Color32, 4> UIWidget::SimpleQuadColours() const {
  // The virtual color(), so a derived widget that shows another colour has that one multiplied in.
  const engine::Color c = color();
  if (!colorTransition_) {
    const engine::Color32 all = engine::Color32::From(c);
    return {all, all, all, all};
  }
  auto times = [&c](const engine::Color& corner) {
    return engine::Color32::From({corner.r * c.r, corner.g * c.g, corner.b * c.b, corner.a * c.a});
  };
  return {times(leftDownColor_), times(leftUpColor_), times(rightUpColor_), times(rightDownColor_)};
}

void UIWidget::SetRenderNotice(std::function<void()> notice) {
  renderNotice_ = std::move(notice);
  if (panel_) panel_->rebuild_ = true;  // draw calls list the widgets they notify
}

void UIWidget::SetFixedGeometry(UIGeometry geometry) {
  geometry_ = std::move(geometry);
  fixedGeometry_ = true;
  dirty_ = false;
  drawnAlpha_ = -1;  // its panel-space vertices are made anew
  if (panel_) panel_->rebuild_ = true;
}

// The floor of 2 applies before the comparison: SetWidth(0) on a widget 2 wide marks nothing.
void UIWidget::SetWidth(int width) { SetAndMark(width_, std::max(width, 2)); }
void UIWidget::SetHeight(int height) { SetAndMark(height_, std::max(height, 2)); }
void UIWidget::SetDimensions(int width, int height) {
  SetWidth(width);
  SetHeight(height);
}

void UIWidget::SetPivot(Pivot pivot) { SetAndMark(pivot_, pivot); }

engine::Vector2 UIWidget::pivotOffset() const {
  // Relies on the order of the enumerators: BottomRight is 8, so column 2 and row 2 give (1, 0).
  const int index = static_cast<int>(pivot_);
  const int column = index % 3, row = index / 3;  // rows from the top
  return {column * 0.5f, 1.0f - row * 0.5f};
}

std::array<engine::Vector3, 4> UIWidget::localCorners() const {
  const engine::Vector2 p = pivotOffset();
  // With the pivot TopLeft, (0, 1), a 100 by 40 widget spans x 0 to 100 and y -40 to 0.
  const float x0 = -p.x * width_, y0 = -p.y * height_;
  const float x1 = x0 + width_, y1 = y0 + height_;
  return {{{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}}};
}

std::array<engine::Vector3, 4> UIWidget::worldCorners() const {
  std::array<engine::Vector3, 4> corners = localCorners();
  if (!gameObject()) return corners;
  const engine::Transform& t = transform();
  const engine::Matrix4x4 toWorld = engine::Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale());
  for (engine::Vector3& c : corners) c = toWorld.MultiplyPoint(c);
  return corners;
}

void UIWidget::OnEnable() { ParentHasChanged(); }

void UIWidget::OnDisable() {
  if (panel_) panel_->RemoveWidget(this);
}

void UIWidget::ParentHasChanged() {
  // An inactive widget finds no panel and so leaves the one it has. An unchanged panel ends the
  // call, which keeps the widget's place among equal depths.
  UIPanel* found = isActiveAndEnabled() ? UIPanel::Find(transform()) : nullptr;
  if (found == panel_) return;
  if (panel_) panel_->RemoveWidget(this);
  if (found) found->AddWidget(this);
}

void UIWidget::SetAnchor(engine::GameObject* target, float left, float bottom, float right, float top) {
  leftAnchor = {engine::Ref<engine::GameObject>(target), 0, left};
  rightAnchor = {engine::Ref<engine::GameObject>(target), 1, right};
  bottomAnchor = {engine::Ref<engine::GameObject>(target), 0, bottom};
  topAnchor = {engine::Ref<engine::GameObject>(target), 1, top};
}

namespace {

// The rectangle an anchor holds to, as its bottom-left and top-right corners in world space.
void WorldRectOf(const engine::GameObject& target, engine::Vector3& bottomLeft, engine::Vector3& topRight) {
  const engine::Transform& t = target.transform();
  // A clipping panel comes first, so an object that is also a widget answers with its clip region;
  // a panel without clipping falls through to the other cases.
  if (auto* panel = target.GetComponent<UIPanel>(); panel && panel->clipping() != UIPanel::Clipping::None) {
    // Centre and size: (10, 0, 200, 100) spans x -90 to 110 and y -50 to 50.
    const engine::Vector4 region = panel->finalClipRegion();
    bottomLeft = t.TransformPoint({region.x - region.z / 2, region.y - region.w / 2, 0});
    topRight = t.TransformPoint({region.x + region.z / 2, region.y + region.w / 2, 0});
  } else if (auto* widget = target.GetComponent<UIWidget>()) {
    auto corners = widget->worldCorners();
    bottomLeft = corners[0];
    topRight = corners[2];
  } else if (auto* root = target.GetComponent<UIRoot>()) {
    const float w = static_cast<float>(root->activeWidth()), h = static_cast<float>(root->activeHeight());
    bottomLeft = t.TransformPoint({-w / 2, -h / 2, 0});
    topRight = t.TransformPoint({w / 2, h / 2, 0});
  } else {
    // Both corners coincide, so `relative` has no effect and the edge is the position plus
    // `absolute`.
    bottomLeft = topRight = t.position();
  }
}

}  // namespace

void UIWidget::UpdateAnchors() {
  const engine::Transform* parent = transform().parent();
  auto toParent = [&](engine::Vector3 world) { return parent ? parent->InverseTransformPoint(world) : world; };
  // Dereferences the target, so the calls below check it first. A target from 0 to 400 with
  // relative 1 and absolute -10 gives 390.
  auto edge = [&](const Anchor& a, bool horizontal) {
    engine::Vector3 bl, tr;
    WorldRectOf(*a.target.get(), bl, tr);
    bl = toParent(bl);
    tr = toParent(tr);
    const float lo = horizontal ? bl.x : bl.y, hi = horizontal ? tr.x : tr.y;
    return lo + (hi - lo) * a.relative + a.absolute;
  };
  const engine::Vector2 p = pivotOffset();
  engine::Vector3& position = transform().localPosition;
  if (leftAnchor.target && rightAnchor.target) {
    const float left = edge(leftAnchor, true), right = edge(rightAnchor, true);
    SetWidth(static_cast<int>(std::lround(right - left)));
    // The unrounded span places the pivot: edges 10 and 110.4 give width 100 and, for a centred
    // pivot, x 60.2.
    position.x = left + (right - left) * p.x;
  }
  if (bottomAnchor.target && topAnchor.target) {
    const float bottom = edge(bottomAnchor, false), top = edge(topAnchor, false);
    SetHeight(static_cast<int>(std::lround(top - bottom)));
    position.y = bottom + (top - bottom) * p.y;
  }
}

}  // namespace uikit
