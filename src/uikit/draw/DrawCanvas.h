#pragma once
// Immediate-mode drawing for scripts: shapes, sprites, textures and text
// issued during a frame and drawn after it, in the canvas object's space
// (y up), by `camera` (every camera that sees the object's layer when
// none) at `renderQueue` among that camera's renderers. A frame's first
// command starts a new drawing; a frame that issues nothing draws nothing.
//
// The state a command draws with: a colour, a blend mode, a line width, a
// font and size, and a transform that Translate, Rotate and Scale change and
// Push and Pop save and restore. Colour, blend, line width and font last
// until changed; the transform starts each frame as the identity.
//
// Every command becomes quads of a sprite batch the canvas keeps: quads of
// one blend mode and one texture (plain shapes have none) that follow each
// other are one draw call, and a steady frame allocates nothing.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteBatch.h"
#include "uikit/draw/Affine2D.h"
#include "uikit/draw/Tessellator.h"
#include "uikit/draw/TextCache.h"

namespace engine {
class Engine;
}

namespace uikit {

class DrawMaterials;
class Font;
class UIAtlas;

class DrawCanvas : public engine::Renderer {
 public:
  enum class Mode { Fill, Line };

  DrawCanvas();

  // nullptr: every camera that sees the canvas's layer.
  engine::Camera* camera() const { return camera_.get(); }
  void SetCamera(engine::Camera* camera) { camera_ = camera; }
  // Where it draws among the camera's renderers (3000, Transparent, by default).
  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int queue);

  engine::Color color() const { return color_; }
  void SetColor(engine::Color color);
  engine::BlendMode blendMode() const { return blend_; }
  void SetBlendMode(engine::BlendMode mode) { blend_ = mode; }
  // Of outlines and lines, in the canvas's units (before the transform).
  float lineWidth() const { return lineWidth_; }
  void SetLineWidth(float width) { lineWidth_ = width; }
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size) { fontSize_ = size; }

  // The transform: saved and restored (Pop without a Push throws
  // std::logic_error), changed in its own space, reset to the identity.
  void Push();
  void Pop();
  void Translate(float x, float y);
  void Rotate(float radians);
  void Scale(float x, float y);
  void Origin();

  // Corners from (x, y) to (x + width, y + height), rounded by `radius`
  // (at most half the shorter side) with `segments` a corner (0: as many
  // as the radius needs on the screen).
  void Rectangle(Mode mode, float x, float y, float width, float height, float radius = 0, int segments = 0);
  void Circle(Mode mode, float x, float y, float radius, int segments = 0);
  // From angle `from` to `to` (radians, counter-clockwise from +x): filled,
  // the slice of the circle; as a line, the curve.
  void Arc(Mode mode, float x, float y, float radius, float from, float to, int segments = 0);
  void Line(float x0, float y0, float x1, float y1);
  // Points as x, y pairs; a line through them, or a closed polygon.
  void Polyline(std::span<const float> points);
  void Polygon(Mode mode, std::span<const float> points);

  // A sprite of an atlas by name, its lower left corner at (x, y), its own
  // size with its padding unless a size is given (0: its own); nothing for
  // a name the atlas lacks.
  void Sprite(const UIAtlas& atlas, std::string_view name, float x, float y, float width = 0, float height = 0);
  // A whole texture, its size in pixels unless a size is given.
  void Texture(const std::shared_ptr<engine::Texture>& texture, float x, float y, float width = 0, float height = 0);
  // The text in the font and size, its top left at (x, y), lines going
  // down; wrapped at `width` (0: no wrapping) and aligned within it. Throws
  // std::logic_error without a font.
  void Print(std::string_view text, float x, float y, float width = 0, TextAlignment alignment = TextAlignment::Left);

  // What the current frame has drawn so far.
  int quadCount() const { return batch_.quadCount(); }

  void Render(engine::RenderContext& context, int index) override;

 protected:
  void Awake() override;

 private:
  // Starts the frame's drawing at its first command.
  void Begin();
  std::int64_t FrameNow() const;
  // A quad of the canvas's space, through the transform.
  void AddQuad(engine::Texture* texture, const engine::Vector2 (&corners)[4], engine::Vector4 uv,
               const engine::Color32 (&colors)[4]);
  // A rectangle of the canvas's space in the colour, through the transform.
  void AddRectangle(engine::Texture* texture, float x, float y, float width, float height, engine::Vector4 uv);
  // The tessellator's quads, plain.
  void AddShapeQuads();
  // Keeps an object a run samples alive until the frame is drawn.
  void Keep(std::shared_ptr<const engine::Object> object);
  // The path as a shape: filled as a fan around `centre` (closed, or
  // open for a slice), or its outline (closed or open).
  void DrawPath(Mode mode, engine::Vector2 centre, bool closed);
  // The segments asked for, or else those an arc of `sweep` and `radius`
  // needs, taking a unit after the transform for a pixel.
  int Segments(float radius, float sweep, int asked) const;

  // The engine whose frames it draws in, from its Awake on (a template's
  // canvas, made where no engine may be, has none).
  const engine::Engine* engine_ = nullptr;
  engine::Ref<engine::Camera> camera_;
  const DrawMaterials* materials_;
  // The canvas's shared material: only its render queue counts.
  std::shared_ptr<engine::Material> place_;
  int renderQueue_ = engine::RenderQueue::Transparent;
  engine::SpriteBatch batch_;
  std::int64_t frame_ = -1;

  engine::Color color_ = engine::Color::White();
  engine::Color32 color32_;
  engine::BlendMode blend_ = engine::BlendMode::Alpha;
  float lineWidth_ = 1;
  std::shared_ptr<Font> font_;
  int fontSize_ = 16;
  Affine2D transform_;
  std::vector<Affine2D> saved_;

  std::vector<engine::Vector2> path_;
  std::vector<DrawQuad> quads_;
  Tessellator tessellator_;
  TextCache texts_;
  std::vector<std::shared_ptr<const engine::Object>> kept_;
};

}  // namespace uikit
