/*
 * Turns a label's text and settings into quads by way of a cached layout. A setter that changes a
 * value drops the cache; Process rebuilds it, resizing the widget where the overflow method asks,
 * once a getter, a hit test, Update or OnFill needs it. OnFill prints the layout into a buffer,
 * then appends effect copies and the text to the widget's geometry. The font generation noted
 * there tells Update when the quads must be printed again.
 */
#include "uikit/text/UILabel.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/GameObject.h"
#include "engine/render/Shader.h"
#include "uikit/UIShaders.h"

namespace uikit {

// Settings divides by this size, so it must not reach 0.
void UILabel::SetFontSize(int size) { Set(fontSize_, std::max(size, 1)); }

void UILabel::SetMaxLineCount(int count) { Set(maxLineCount_, std::max(count, 0)); }

// Even a colour equal to the present one switches the lock on, as the two Set calls compare
// separately.
void UILabel::SetUnderlineColor(const engine::Color& color) {
  Set(underlineColor_, color);
  SetLockLineColor(true);
}

void UILabel::SetDeletelineColor(const engine::Color& color) {
  Set(deletelineColor_, color);
  SetLockLineColor(true);
}

// Settings takes its tint from here. The weights add up to 1, so white stays white, while pure red
// becomes 0.299 in each channel.
engine::Color UILabel::color() const {
  const engine::Color own = UIWidget::color();
  if (colorType_ != 1) return own;
  const float l = 0.299f * own.r + 0.587f * own.g + 0.114f * own.b;
  grayColor_ = {l, l, l, own.a};
  return grayColor_;
}

PrintSettings UILabel::Settings(int size) const {
  PrintSettings s;
  s.font = font_.get();
  s.fontSize = size;
  // Spacing shrinks with the text.
  const float scale = static_cast<float>(size) / fontSize_;
  // At font size 20 shrunk to 15, a spacing of 4 becomes 3.
  s.spacingX = spacingX_ * scale;
  s.spacingY = spacingY_ * scale;
  s.regionWidth = overflow_ == Overflow::ResizeFreely ? 0.0f : static_cast<float>(width());
  // Under the two resizing methods the height is a result of the layout, so it must not limit it.
  s.regionHeight = overflow_ == Overflow::ShrinkContent || overflow_ == Overflow::ClampContent
                       ? static_cast<float>(height())
                       : 0.0f;
  s.maxLines = maxLineCount_;
  s.alignment = alignment_;
  s.encoding = supportEncoding_;
  s.tint = color();
  s.lockLineColor = lockLineColor_;
  s.underlineColor = underlineColor_;
  s.deletelineColor = deletelineColor_;
  return s;
}

// The size is compared as well as the flag, because the widget can be resized without passing
// through Set.
void UILabel::Process() {
  if (processed_ && processedWidth_ == width() && processedHeight_ == height()) return;
  finalSize_ = fontSize_;
  layout_ = TextPrinter::Layout(text_, Settings(finalSize_));
  if (overflow_ == Overflow::ShrinkContent) {
    // Each step down is a whole new layout, and the search ends at size 1 even if the text still
    // does not fit.
    auto fits = [&] { return layout_.fits && layout_.height <= height() && layout_.width <= width(); };
    while (!fits() && finalSize_ > 1) layout_ = TextPrinter::Layout(text_, Settings(--finalSize_));
  } else if (overflow_ == Overflow::ResizeFreely) {
    SetDimensions(static_cast<int>(std::ceil(layout_.width)), static_cast<int>(std::ceil(layout_.height)));
  } else if (overflow_ == Overflow::ResizeHeight) {
    SetHeight(static_cast<int>(std::ceil(layout_.height)));
  }
  // Noted after the resizing above, so that the label's own change of size does not call for
  // another layout.
  processed_ = true;
  processedWidth_ = width();
  processedHeight_ = height();
}

int UILabel::finalFontSize() {
  Process();
  return finalSize_;
}

const TextLayout& UILabel::layout() {
  Process();
  return layout_;
}

engine::Vector2 UILabel::textOrigin() {
  Process();
  return Origin();
}

PrintSettings UILabel::printSettings() {
  Process();
  return Settings(finalSize_);
}

engine::Vector2 UILabel::printedSize() {
  Process();
  return {layout_.width, layout_.height};
}

// Needs a current layout, so callers run Process first. With height 100, text 40 high and a pivot
// offset of 0.5, the block starts 30 below the top; text taller than the rectangle starts at the
// top.
engine::Vector2 UILabel::Origin() const {
  const std::array<engine::Vector3, 4> corners = localCorners();
  // The text block stands at the top, middle or bottom, as the pivot does.
  const float room = static_cast<float>(height()) - layout_.height;
  const float down = std::floor(room * (1.0f - pivotOffset().y));
  return {corners[1].x, corners[1].y - std::max(down, 0.0f)};
}

void UILabel::OnFill(UIGeometry& geometry) {
  if (!font_) return;
  Process();
  PrintSettings settings = Settings(finalSize_);
  // A glyph added while printing may grow the texture under the quads
  // already written: then print again, with every glyph in place.
  for (int tries = 0; tries < 4; ++tries) {
    // Read before printing, so growth during Print shows as a difference. If the last try still
    // grew the texture, the older number stays noted and Update asks for another fill.
    const int generation = font_->generation();
    printed_.Clear();
    TextPrinter::Print(layout_, settings, Origin(), printed_);
    filledGeneration_ = generation;
    if (font_->generation() == generation) break;
  }
  if (effect_ != Effect::None) {
    const float dx = effectDistance_.x, dy = effectDistance_.y;
    const engine::Vector2 shadow[] = {{dx, -dy}};
    const engine::Vector2 outline[] = {{dx, -dy}, {-dx, dy}, {-dx, -dy}, {dx, dy}};
    const std::span<const engine::Vector2> offsets =
        effect_ == Effect::Shadow ? std::span<const engine::Vector2>(shadow) : std::span<const engine::Vector2>(outline);
    // The copies go in ahead of the text so that it is drawn over them.
    for (engine::Vector2 offset : offsets)
      for (std::size_t v = 0; v < printed_.verts.size(); ++v) {
        engine::Color c = effectColor_;
        // Fades the effect with the text: effect alpha 0.5 over a vertex alpha of 128 gives about
        // 0.25.
        c.a *= printed_.cols[v].a / 255.0f;
        const engine::Vector3 p = printed_.verts[v];
        geometry.verts.push_back({p.x + offset.x, p.y + offset.y, p.z});
        geometry.uvs.push_back(printed_.uvs[v]);
        geometry.cols.push_back(engine::Color32::From(c));
      }
  }
  geometry.verts.insert(geometry.verts.end(), printed_.verts.begin(), printed_.verts.end());
  geometry.uvs.insert(geometry.uvs.end(), printed_.uvs.begin(), printed_.uvs.end());
  geometry.cols.insert(geometry.cols.end(), printed_.cols.begin(), printed_.cols.end());
}

std::shared_ptr<engine::Shader> UILabel::shader() const {
  if (!textShader_) {
    RegisterUIShaders();
    textShader_ = engine::Shader::Find(kTextShaderName);
  }
  return textShader_;
}

void UILabel::Update() {
  // Resized in the frame it changed, before panels fill their widgets.
  if (!processed_) Process();
  // Only the quads are stale, so the layout is kept. The -1 stops further marking until OnFill
  // notes a new generation.
  if (font_ && filledGeneration_ >= 0 && font_->generation() != filledGeneration_) {
    filledGeneration_ = -1;
    MarkAsChanged();
  }
}

int UILabel::GetCharacterIndexAtPosition(engine::Vector3 world, bool precise) {
  Process();
  // A label without a game object takes the position as already local.
  const engine::Vector3 local = gameObject() ? transform().InverseTransformPoint(world) : world;
  const engine::Vector2 origin = Origin();
  return TextPrinter::GetCharacterIndex(layout_, {local.x - origin.x, local.y - origin.y}, precise);
}

std::string UILabel::GetUrlAtPosition(engine::Vector3 world) {
  return GetUrlAtCharacterIndex(GetCharacterIndexAtPosition(world, true));
}

std::string UILabel::GetUrlAtCharacterIndex(int index) const {
  // Without markup a link is plain text.
  return supportEncoding_ ? TextPrinter::GetUrlAtCharacterIndex(text_, index) : "";
}

}  // namespace uikit
