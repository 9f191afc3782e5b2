#pragma once
// The base of every widget of the toolkit: a component with a depth (draw
// order within its panel), a colour with its alpha, a size in UI pixels
// around a pivot, and a dirty flag. A change that alters what the widget
// draws marks it dirty; its panel asks the widget to fill its geometry
// again and clears the flag.
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RenderMath.h"
#include "uikit/UIGeometry.h"

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace uikit {

class UIWidget : public engine::Component {
 public:
  // Which point of the widget's rectangle sits at its object's position.
  enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

  // Higher depths draw over lower ones within a panel.
  int depth() const { return depth_; }
  void SetDepth(int depth);

  const engine::Color& color() const { return color_; }
  void SetColor(const engine::Color& color);
  // The colour's alpha.
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha);

  // The size in UI pixels (local units), at least 2 each way.
  int width() const { return width_; }
  void SetWidth(int width);
  int height() const { return height_; }
  void SetHeight(int height);
  void SetDimensions(int width, int height);

  Pivot pivot() const { return pivot_; }
  void SetPivot(Pivot pivot);
  // The pivot as a fraction of the size: (0, 0) bottom left, (1, 1) top right.
  engine::Vector2 pivotOffset() const;

  // The rectangle's corners, clockwise from the bottom left (bottom left,
  // top left, top right, bottom right), as UIGeometry takes them: in the
  // widget's local space, and in world space through its transforms.
  std::array<engine::Vector3, 4> localCorners() const;
  std::array<engine::Vector3, 4> worldCorners() const;

  // Fills `geometry` (empty on entry) with the widget's quads in its local
  // space. Called by the panel when the widget has changed.
  virtual void OnFill(UIGeometry& /*geometry*/) {}
  // The texture the quads sample; widgets without one draw nothing.
  virtual engine::Texture* mainTexture() const { return nullptr; }
  // nullptr: the toolkit's default material ("Unlit/Transparent Colored").
  virtual engine::Material* material() const { return nullptr; }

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
  engine::Color color_ = engine::Color::White();
  int width_ = 100;
  int height_ = 100;
  Pivot pivot_ = Pivot::Center;
  bool dirty_ = true;
};

}  // namespace uikit
