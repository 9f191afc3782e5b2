#pragma once
// The base of every widget of the toolkit: a component with a depth (draw
// order within its panel), a colour with its alpha, a size in UI pixels
// around a pivot, and a dirty flag. A change that alters what the widget
// draws marks it dirty; its panel asks the widget to fill its geometry
// again and clears the flag.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "engine/render/GraphicsDevice.h"
#include "uikit/UIGeometry.h"

namespace engine {
class Material;
class Shader;
class Texture;
}  // namespace engine

namespace uikit {

class UIDrawCall;
class UIPanel;

class UIWidget : public engine::Component {
 public:
  // Which point of the widget's rectangle sits at its object's position.
  enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

  // Higher depths draw over lower ones within a panel.
  int depth() const { return depth_; }
  void SetDepth(int depth);

  // The colour it draws with: its own, unless a derived widget shows another.
  virtual engine::Color color() const { return color_; }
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

  // One side of the rectangle held to a target: the target's rectangle
  // (a widget's, a clipping panel's region, the screen of a UIRoot, or an
  // object's position) at `relative` (0 its left or bottom, 1 its right or
  // top), plus `absolute` local units. A side pair (left and right, bottom
  // and top) takes effect when both of its sides have a target.
  struct Anchor {
    engine::Ref<engine::GameObject> target;
    float relative = 0;
    float absolute = 0;
  };
  Anchor leftAnchor, rightAnchor, bottomAnchor, topAnchor;
  // All four sides to `target`'s edges, offset by the given local units.
  void SetAnchor(engine::GameObject* target, float left, float bottom, float right, float top);
  // Moves and sizes the widget to its anchors; the panel calls it every frame.
  void UpdateAnchors();

  // The panel that draws the widget: the nearest one on its object or above.
  UIPanel* panel() const { return panel_; }
  // Looks for the panel again, after the widget was moved to another parent.
  void ParentHasChanged();

  // The draw call that draws the widget, or nullptr while it draws nothing
  // (no panel, no geometry or no texture).
  UIDrawCall* drawCall() const { return drawCall_; }

  // Called each time the widget's draw call is about to render (once per
  // camera that draws it). Only widgets given one cost their draw call a call.
  void SetRenderNotice(std::function<void()> notice);

  // Fills `geometry` (empty on entry) with the widget's quads in its local
  // space. Called by the panel when the widget has changed.
  virtual void OnFill(UIGeometry& /*geometry*/) {}
  // The widget draws `geometry` from now on and is never filled again.
  void SetFixedGeometry(UIGeometry geometry);
  // Four corner colours over the simple fill of sprites and textures, each
  // multiplied with the widget's colour; off by default, all white.
  bool colorTransition() const { return colorTransition_; }
  void SetColorTransition(bool on) { SetAndMark(colorTransition_, on); }
  const engine::Color& leftUpColor() const { return leftUpColor_; }
  void SetLeftUpColor(const engine::Color& c) { SetAndMark(leftUpColor_, c); }
  const engine::Color& leftDownColor() const { return leftDownColor_; }
  void SetLeftDownColor(const engine::Color& c) { SetAndMark(leftDownColor_, c); }
  const engine::Color& rightUpColor() const { return rightUpColor_; }
  void SetRightUpColor(const engine::Color& c) { SetAndMark(rightUpColor_, c); }
  const engine::Color& rightDownColor() const { return rightDownColor_; }
  void SetRightDownColor(const engine::Color& c) { SetAndMark(rightDownColor_, c); }
  // The vertex colours of a simple quad, in UIGeometry's corner order
  // (bottom left, top left, top right, bottom right).
  std::array<engine::Color32, 4> SimpleQuadColours() const;

  // The texture the quads sample; widgets without one draw nothing.
  virtual engine::Texture* mainTexture() const { return nullptr; }
  // nullptr: the toolkit's default material ("Unlit/Transparent Colored").
  virtual engine::Material* material() const { return nullptr; }
  // nullptr: the material's shader. Widgets with different shaders never
  // share a draw call.
  virtual std::shared_ptr<engine::Shader> shader() const { return nullptr; }

  // True from creation until the drawing side has taken the widget's
  // current state. Setting a value the widget already has is no change.
  bool isDirty() const { return dirty_; }
  void MarkAsChanged() { dirty_ = true; }
  // Called by the drawing side once it has rebuilt the widget's geometry.
  void ClearDirty() { dirty_ = false; }

 protected:
  // Derived widgets that override these call them.
  void OnEnable() override;
  void OnDisable() override;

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
  bool fixedGeometry_ = false;
  bool colorTransition_ = false;
  engine::Color leftUpColor_ = engine::Color::White(), leftDownColor_ = engine::Color::White(),
                rightUpColor_ = engine::Color::White(), rightDownColor_ = engine::Color::White();

  // The panel's record of the widget: its geometry in local space and in
  // the panel's space (as vertices, with the panel's alpha), the transform
  // that took it there, and what it was drawn with.
  friend class UIDrawCall;
  friend class UIPanel;
  UIPanel* panel_ = nullptr;
  std::uint64_t order_ = 0;  // of joining the panel: ties of depth keep it
  UIGeometry geometry_;
  std::vector<engine::Vertex> panelVertices_;
  engine::Matrix4x4 toPanel_;
  // The transform toPanel_ was made from, for a widget right below its
  // panel: the same values need no new matrix.
  engine::Vector3 madeAtPosition_, madeAtScale_;
  engine::Quaternion madeAtRotation_;
  float drawnAlpha_ = -1;
  bool drawn_ = false;  // in one of the panel's draw calls
  int drawnDepth_ = 0;
  const engine::Texture* drawnTexture_ = nullptr;
  const engine::Material* drawnMaterial_ = nullptr;
  const engine::Shader* drawnShader_ = nullptr;
  UIDrawCall* drawCall_ = nullptr;
  std::function<void()> renderNotice_;
};

}  // namespace uikit
