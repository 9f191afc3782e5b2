#include "uikit/UIWidget.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace uikit {

void UIWidget::SetDepth(int depth) { SetAndMark(depth_, depth); }

void UIWidget::SetColor(const engine::Color& color) { SetAndMark(color_, color); }

void UIWidget::SetAlpha(float alpha) {
  engine::Color changed = color_;
  changed.a = alpha;
  SetAndMark(color_, changed);
}

void UIWidget::SetWidth(int width) { SetAndMark(width_, std::max(width, 2)); }
void UIWidget::SetHeight(int height) { SetAndMark(height_, std::max(height, 2)); }
void UIWidget::SetDimensions(int width, int height) {
  SetWidth(width);
  SetHeight(height);
}

void UIWidget::SetPivot(Pivot pivot) { SetAndMark(pivot_, pivot); }

engine::Vector2 UIWidget::pivotOffset() const {
  const int index = static_cast<int>(pivot_);
  const int column = index % 3, row = index / 3;  // rows from the top
  return {column * 0.5f, 1.0f - row * 0.5f};
}

std::array<engine::Vector3, 4> UIWidget::localCorners() const {
  const engine::Vector2 p = pivotOffset();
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

}  // namespace uikit
