#pragma once
// A widget that prints a text (UTF-8) with a font, within its rectangle.
// What happens when the text does not fit is its overflow method:
//   ShrinkContent  the size steps down until the text fits the rectangle
//   ClampContent   lines below the rectangle are left out
//   ResizeFreely   the rectangle takes the text's size, lines break only at line breaks
//   ResizeHeight   the width stays, the height takes the text's
// The text block sits at the top, middle or bottom of the rectangle as the
// pivot does; lines align left, centre, right or justified within it.
#include <memory>
#include <string>

#include "engine/core/RenderMath.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UIExtension.h"
#include "uikit/UIWidget.h"
#include "uikit/text/Font.h"
#include "uikit/text/TextPrinter.h"

namespace uikit {

class UILabel : public UIWidget, public UIEventReceiver, public UIExtensible {
 public:
  enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
  enum class Effect { None, Shadow, Outline };

  const std::string& text() const { return text_; }
  void SetText(const std::string& text) { Set(text_, text); }

  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(const std::shared_ptr<Font>& font) { Set(font_, font); }
  // In pixels, at least 1.
  int fontSize() const { return fontSize_; }
  void SetFontSize(int size);

  Overflow overflowMethod() const { return overflow_; }
  void SetOverflowMethod(Overflow overflow) { Set(overflow_, overflow); }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { Set(alignment_, alignment); }
  // Added after every character and below every line, in pixels.
  int spacingX() const { return spacingX_; }
  void SetSpacingX(int spacing) { Set(spacingX_, spacing); }
  int spacingY() const { return spacingY_; }
  void SetSpacingY(int spacing) { Set(spacingY_, spacing); }
  // 0: as many lines as there is room for.
  int maxLineCount() const { return maxLineCount_; }
  void SetMaxLineCount(int count);
  // Markup and expressions on or off.
  bool supportEncoding() const { return supportEncoding_; }
  void SetSupportEncoding(bool on) { Set(supportEncoding_, on); }

  // A copy of the text behind it (Shadow, moved by the distance right and
  // down) or around it (Outline, four copies), in the effect colour.
  Effect effectStyle() const { return effect_; }
  void SetEffectStyle(Effect effect) { Set(effect_, effect); }
  const engine::Color& effectColor() const { return effectColor_; }
  void SetEffectColor(const engine::Color& color) { Set(effectColor_, color); }
  const engine::Vector2& effectDistance() const { return effectDistance_; }
  void SetEffectDistance(const engine::Vector2& distance) { Set(effectDistance_, distance); }

  // 1: the text shows the luminance of its colour (with its alpha); any
  // other value its colour. The label's own colour stays as it is.
  int colorType() const { return colorType_; }
  void SetColorType(int type) { Set(colorType_, type); }
  engine::Color color() const override;
  // The last gray colour shown.
  const engine::Color& grayColor() const { return grayColor_; }

  // Underlines and strikethrough in colours of their own; setting either
  // colour switches the lock on.
  bool lockLineColor() const { return lockLineColor_; }
  void SetLockLineColor(bool on) { Set(lockLineColor_, on); }
  const engine::Color& underlineColor() const { return underlineColor_; }
  void SetUnderlineColor(const engine::Color& color);
  const engine::Color& deletelineColor() const { return deletelineColor_; }
  void SetDeletelineColor(const engine::Color& color);

  // The size the text is printed at after shrinking, and the printed size.
  int finalFontSize();
  engine::Vector2 printedSize();

  // The text laid out as printed, and where its region's top left lies in
  // the label's space: what a text field places its caret by.
  const TextLayout& layout();
  engine::Vector2 textOrigin();
  // How the label prints, for laying out other text as it would.
  PrintSettings printSettings();

  // The byte index of the text's character at a world position, or -1;
  // see TextPrinter::GetCharacterIndex for `precise`.
  int GetCharacterIndexAtPosition(engine::Vector3 world, bool precise);
  // The link under a world position (precisely), empty for none.
  std::string GetUrlAtPosition(engine::Vector3 world);
  std::string GetUrlAtCharacterIndex(int index) const;

  void OnFill(UIGeometry& geometry) override;
  void OnPress(bool pressed) override { ExtendPress(pressed); }
  void OnClick() override { ExtendClick(); }
  engine::Texture* mainTexture() const override { return font_ ? font_->texture() : nullptr; }
  // The toolkit's text shader, which draws expressions' pictures untinted.
  std::shared_ptr<engine::Shader> shader() const override;
  // Lays a changed text out (resizing the widget as its overflow method
  // says), and marks the label changed when its font's texture grew: the
  // glyphs it printed before point at old places.
  void Update() override;

 private:
  template <class T>
  void Set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    processed_ = false;
    MarkAsChanged();
  }
  PrintSettings Settings(int size) const;
  // Lays the text out for the current settings and size, once per change,
  // resizing the widget as the overflow method asks.
  void Process();
  // Where the region's top left lies in local space.
  engine::Vector2 Origin() const;

  std::string text_;
  mutable std::shared_ptr<engine::Shader> textShader_;  // looked up on first use
  std::shared_ptr<Font> font_;
  int fontSize_ = 16;
  Overflow overflow_ = Overflow::ShrinkContent;
  TextAlignment alignment_ = TextAlignment::Left;
  int spacingX_ = 0, spacingY_ = 0;
  int maxLineCount_ = 0;
  bool supportEncoding_ = true;
  Effect effect_ = Effect::None;
  engine::Color effectColor_{0, 0, 0, 1};
  engine::Vector2 effectDistance_{1, 1};
  int colorType_ = 0;
  mutable engine::Color grayColor_{0, 0, 0, 1};
  bool lockLineColor_ = false;
  engine::Color underlineColor_ = engine::Color::White();
  engine::Color deletelineColor_ = engine::Color::White();

  bool processed_ = false;
  int processedWidth_ = 0, processedHeight_ = 0;
  int finalSize_ = 0;
  TextLayout layout_;
  int filledGeneration_ = -1;
  UIGeometry printed_;  // kept: a label printed again allocates nothing new
};

}  // namespace uikit
