#pragma once
// The base of every widget of the toolkit: a component with a depth (draw
// order within its panel), a colour with its alpha, and a dirty flag. A
// change that alters what the widget draws marks it dirty; the drawing side
// (panels and their draw calls) rebuilds dirty widgets and clears the flag.
#include "engine/Component.h"

namespace uikit {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  bool operator==(const Color&) const = default;
  static Color White() { return {}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
};

class UIWidget : public engine::Component {
 public:
  // Higher depths draw over lower ones within a panel.
  int depth() const { return depth_; }
  void SetDepth(int depth);

  const Color& color() const { return color_; }
  void SetColor(const Color& color);
  // The colour's alpha.
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha);

  // True from creation until the drawing side has taken the widget's
  // current state. Setting a value the widget already has is no change.
  bool isDirty() const { return dirty_; }
  void MarkAsChanged() { dirty_ = true; }
  // Called by the drawing side once it has rebuilt the widget's geometry.
  void ClearDirty() { dirty_ = false; }

 protected:
  // Setters of derived widgets: assigns and marks the widget changed only
  // when the value really differs.
  template <class T>
  void SetAndMark(T& field, const T& value) {
    if (field == value) return;
    field = value;
    MarkAsChanged();
  }

 private:
  int depth_ = 0;
  Color color_;
  bool dirty_ = true;
};

}  // namespace uikit
