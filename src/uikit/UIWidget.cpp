#include "uikit/UIWidget.h"

namespace uikit {

void UIWidget::SetDepth(int depth) { SetAndMark(depth_, depth); }

void UIWidget::SetColor(const Color& color) { SetAndMark(color_, color); }

void UIWidget::SetAlpha(float alpha) {
  Color changed = color_;
  changed.a = alpha;
  SetAndMark(color_, changed);
}

}  // namespace uikit
