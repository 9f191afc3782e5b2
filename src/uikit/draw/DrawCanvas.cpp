/*
 * Turns drawing commands into vertices of one sprite batch, which is drawn later when the camera
 * renders. A command first calls Begin, which empties the last frame's drawing once per frame
 * number, then passes its corners through the current transform into the batch. Plain filled
 * rectangles, sprites and textures go there directly; other shapes build path_, which the
 * tessellator turns into quads_ for AddShapeQuads to drain. Text comes laid out from the cache.
 * Render draws the batch only in the frame that filled it, so commands must come before rendering.
 */
#include "uikit/draw/DrawCanvas.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/TransformMatrix.h"
#include "engine/render/RenderPipeline.h"
#include "uikit/UIAtlas.h"
#include "uikit/draw/DrawMaterials.h"
#include "uikit/draw/ShapePaths.h"
#include "uikit/text/Font.h"

namespace uikit {
namespace {

using engine::Vector2;

constexpr float kTurn = 2 * std::numbers::pi_v<float>;
constexpr engine::Vector4 kWholeTexture{0, 0, 1, 1};

// Multiplies channels as fractions of 255, rounded to nearest: 255 leaves the other value
// unchanged, and 128 * 128 gives (16384 + 127) / 255 = 64.
std::uint8_t Times(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }
engine::Color32 Times(engine::Color32 a, engine::Color32 b) {
  return {Times(a.r, b.r), Times(a.g, b.g), Times(a.b, b.b), Times(a.a, b.a)};
}

}  // namespace

// place_ is a material of this canvas alone, because the blend materials are shared with the
// client's other canvases and a queue set on one would reach them too. Quads are drawn with the
// shared ones, never with place_.
DrawCanvas::DrawCanvas()
    : materials_(&DrawMaterials::Current()),
      place_(std::make_shared<engine::Material>(materials_->For(engine::BlendMode::Alpha).shader())) {
  SetSharedMaterial(place_);
}

void DrawCanvas::Awake() {
  engine_ = &engine::Engine::Current();
  SetSharedMaterial(place_);
}

// Before Awake there is no cached engine, so the current one is looked up on each call.
std::int64_t DrawCanvas::FrameNow() const {
  return (engine_ ? *engine_ : engine::Engine::Current()).frameCount();
}

void DrawCanvas::SetRenderQueue(int queue) {
  renderQueue_ = queue;
  place_->SetRenderQueue(queue);
  SetSharedMaterial(place_);
}

// The colour is converted once here rather than for each vertex; color_ keeps the exact value for
// the getter.
void DrawCanvas::SetColor(engine::Color color) {
  color_ = color;
  color32_ = engine::Color32::From(color);
}

// Later calls in the same frame return at once, so commands add up. Clearing saved_ too means a
// Push left open cannot leak into the next frame.
void DrawCanvas::Begin() {
  const std::int64_t frame = FrameNow();
  if (frame == frame_) return;
  frame_ = frame;
  batch_.Clear();
  kept_.clear();
  transform_ = {};
  saved_.clear();
}

void DrawCanvas::Push() {
  Begin();
  saved_.push_back(transform_);
}

void DrawCanvas::Pop() {
  Begin();
  // Begin has already dropped the saves of earlier frames, so only a Push of this frame counts.
  if (saved_.empty()) throw std::logic_error("Pop without a Push");
  transform_ = saved_.back();
  saved_.pop_back();
}

void DrawCanvas::Translate(float x, float y) {
  Begin();
  transform_.Translate(x, y);
}

void DrawCanvas::Rotate(float radians) {
  Begin();
  transform_.Rotate(radians);
}

void DrawCanvas::Scale(float x, float y) {
  Begin();
  transform_.Scale(x, y);
}

void DrawCanvas::Origin() {
  Begin();
  transform_ = {};
}

void DrawCanvas::Keep(std::shared_ptr<const engine::Object> object) {
  // Comparing with the last entry alone is enough to keep runs of one texture short; an object
  // that comes back later is just held twice. Begin releases them.
  if (kept_.empty() || kept_.back() != object) kept_.push_back(std::move(object));
}

void DrawCanvas::AddQuad(engine::Texture* texture, const Vector2 (&corners)[4], engine::Vector4 uv,
                         const engine::Color32 (&colors)[4]) {
  // uv holds left, bottom, right, top; spread over the corners it runs counter-clockwise from the
  // lower left, the order the corners must have.
  const float u[4] = {uv.x, uv.z, uv.z, uv.x};
  const float v[4] = {uv.y, uv.y, uv.w, uv.w};
  engine::Vertex* quad = batch_.AddQuad(materials_->For(blend_), texture);
  for (int i = 0; i < 4; ++i) {
    const Vector2 p = transform_.Apply(corners[i].x, corners[i].y);
    quad[i] = {p.x, p.y, 0, u[i], v[i], colors[i]};
  }
}

void DrawCanvas::AddRectangle(engine::Texture* texture, float x, float y, float width, float height,
                              engine::Vector4 uv) {
  // The corners are the first one plus the transformed sides.
  const Vector2 p = transform_.Apply(x, y);
  // Sides take only the linear part of the transform, since p already contains the translation.
  // This saves three full transforms.
  const Vector2 across{transform_.a * width, transform_.b * width}, up{transform_.c * height, transform_.d * height};
  engine::Vertex* quad = batch_.AddQuad(materials_->For(blend_), texture);
  quad[0] = {p.x, p.y, 0, uv.x, uv.y, color32_};
  quad[1] = {p.x + across.x, p.y + across.y, 0, uv.z, uv.y, color32_};
  quad[2] = {p.x + across.x + up.x, p.y + across.y + up.y, 0, uv.z, uv.w, color32_};
  quad[3] = {p.x + up.x, p.y + up.y, 0, uv.x, uv.w, color32_};
}

void DrawCanvas::AddShapeQuads() {
  const engine::Color32 colors[4] = {color32_, color32_, color32_, color32_};
  for (const DrawQuad& q : quads_) AddQuad(nullptr, q.p, kWholeTexture, colors);
  // Emptied after each shape, or the next one would draw these quads again; the capacity stays.
  quads_.clear();
}

int DrawCanvas::Segments(float radius, float sweep, int asked) const {
  // With a radius of 10 and a transform scale of 2, a full circle is sized for 20 pixels: 4 * √20
  // = 17.9, so 18 segments.
  return asked > 0 ? asked : ArcSegments(std::abs(radius) * transform_.scale(), sweep);
}

void DrawCanvas::DrawPath(Mode mode, Vector2 centre, bool closed) {
  if (mode == Mode::Fill)
    Tessellator::Fan(centre, path_, closed, quads_);
  else
    tessellator_.Stroke(path_, closed, lineWidth_, quads_);
  AddShapeQuads();
}

void DrawCanvas::Rectangle(Mode mode, float x, float y, float width, float height, float radius, int segments) {
  Begin();
  // A negative side is turned round, x = 10 and width = -4 becoming x = 6 and width = 4, because
  // the rounded outline needs sides that are not negative.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  path_.clear();
  if (radius > 0) {
    AppendRoundedRectangle(path_, x, y, width, height, radius, Segments(radius, kTurn / 4, segments));
  } else if (mode == Mode::Fill) {
    // The commonest case needs no path: one quad goes straight to the batch.
    AddRectangle(nullptr, x, y, width, height, kWholeTexture);
    return;
  } else {
    path_.insert(path_.end(), {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
  }
  DrawPath(mode, {x + width / 2, y + height / 2}, true);
}

void DrawCanvas::Circle(Mode mode, float x, float y, float radius, int segments) {
  Begin();
  path_.clear();
  AppendArc(path_, {x, y}, radius, 0, kTurn, Segments(radius, kTurn, segments));
  // A closed path joins its end to its start by itself. A radius of 16 at scale 1 gives 17 points,
  // 16 after this, and 8 quads when filled.
  path_.pop_back();  // the first point again
  DrawPath(mode, {x, y}, true);
}

void DrawCanvas::Arc(Mode mode, float x, float y, float radius, float from, float to, int segments) {
  Begin();
  path_.clear();
  AppendArc(path_, {x, y}, radius, from, to, Segments(radius, to - from, segments));
  // Left open, so the fan stops at the last point instead of closing across the slice, and the
  // stroke draws no chord.
  DrawPath(mode, {x, y}, false);
}

void DrawCanvas::Line(float x0, float y0, float x1, float y1) {
  Begin();
  path_.clear();
  path_.insert(path_.end(), {{x0, y0}, {x1, y1}});
  DrawPath(Mode::Line, {}, false);
}

void DrawCanvas::Polyline(std::span<const float> points) {
  Begin();
  path_.clear();
  // An odd number at the end is ignored: five numbers make two points.
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) path_.push_back({points[i], points[i + 1]});
  DrawPath(Mode::Line, {}, false);
}

void DrawCanvas::Polygon(Mode mode, std::span<const float> points) {
  Begin();
  path_.clear();
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) path_.push_back({points[i], points[i + 1]});
  if (mode == Mode::Line) {
    DrawPath(mode, {}, true);
    return;
  }
  // The polygon may be concave, so it goes to the ear clipper rather than to DrawPath's fan around
  // a centre.
  tessellator_.Polygon(path_, quads_);
  AddShapeQuads();
}

void DrawCanvas::Sprite(const UIAtlas& atlas, std::string_view name, float x, float y, float width, float height) {
  const UISpriteData* s = atlas.GetSprite(name);
  const auto& texture = atlas.texture();
  // Returns before Begin, so a sprite that cannot be drawn does not start a new drawing.
  if (!s || !texture || s->width <= 0 || s->height <= 0) return;
  Begin();
  const float texW = static_cast<float>(texture->width()), texH = static_cast<float>(texture->height());
  // The image's rows run from the top, texture coordinates from the bottom.
  const engine::Vector4 uv{s->x / texW, 1 - (s->y + s->height) / texH, (s->x + s->width) / texW, 1 - s->y / texH};
  const float outerW = static_cast<float>(s->width + s->paddingLeft + s->paddingRight);
  const float outerH = static_cast<float>(s->height + s->paddingBottom + s->paddingTop);
  if (width <= 0) width = outerW;
  if (height <= 0) height = outerH;
  // Padding scales with the image. An image 32 wide with 4 on either side has an outer width of
  // 40; drawn at width 80, kx is 2 and the image starts 8 in and is 64 wide.
  const float kx = width / outerW, ky = height / outerH;
  Keep(texture);
  AddRectangle(texture.get(), x + s->paddingLeft * kx, y + s->paddingBottom * ky, s->width * kx, s->height * ky, uv);
}

void DrawCanvas::Texture(const std::shared_ptr<engine::Texture>& texture, float x, float y, float width,
                         float height) {
  if (!texture) return;
  Begin();
  if (width <= 0) width = static_cast<float>(texture->width());
  if (height <= 0) height = static_cast<float>(texture->height());
  Keep(texture);
  AddRectangle(texture.get(), x, y, width, height, kWholeTexture);
}

void DrawCanvas::Print(std::string_view text, float x, float y, float width, TextAlignment alignment) {
  if (!font_) throw std::logic_error("no font to print with: set the canvas's font first");
  Begin();
  // Begin must come first, as the cache is given the frame number it sets.
  const UIGeometry& g = texts_.Get({text, font_.get(), fontSize_, width, alignment}, frame_);
  Keep(font_);
  engine::Texture* texture = font_->texture();
  // The printer's quads go clockwise from the lower left; the batch's counter-clockwise.
  for (std::size_t q = 0; q + 3 < g.verts.size(); q += 4) {
    // Taking the corners as 0, 3, 2, 1 reverses the winding while keeping the lower left first;
    // the colours below follow the same order, and uvs q and q + 2 are opposite corners.
    const Vector2 corners[4] = {{x + g.verts[q].x, y + g.verts[q].y},
                                {x + g.verts[q + 3].x, y + g.verts[q + 3].y},
                                {x + g.verts[q + 2].x, y + g.verts[q + 2].y},
                                {x + g.verts[q + 1].x, y + g.verts[q + 1].y}};
    const engine::Color32 colors[4] = {Times(g.cols[q], color32_), Times(g.cols[q + 3], color32_),
                                       Times(g.cols[q + 2], color32_), Times(g.cols[q + 1], color32_)};
    AddQuad(texture, corners, {g.uvs[q].x, g.uvs[q].y, g.uvs[q + 2].x, g.uvs[q + 2].y}, colors);
  }
}

void DrawCanvas::Render(engine::RenderContext& context, int index) {
  // The batch still holds old quads when no command came this frame; the frame check keeps them
  // off the screen. Index 0 alone draws, so the batch goes out once per camera.
  if (index != 0 || frame_ != FrameNow()) return;
  if (engine::Camera* only = camera_.get(); only && only != &context.camera()) return;
  context.FlushBatch();
  // Vertices are in the canvas's space, so moving the object moves the whole drawing, even after
  // the commands were issued.
  batch_.Draw(context.device(), context.viewProjection() * engine::LocalToWorldMatrix(transform()));
}

}  // namespace uikit
