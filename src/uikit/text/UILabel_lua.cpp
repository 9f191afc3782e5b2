// Describes UILabel to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/text/UILabel.h"

namespace uikit {

// Properties go through the label's own setters, so a script's write gets the same limits (a
// fontSize of 0 becomes 1) and an equal value changes nothing.
void RegisterUILabel(engine::ClassRegistry& registry) {
  auto& label = registry.Class<UILabel, UIWidget>("UILabel");
  // These numbers follow the order of the C++ enumerators; reordering those means changing the
  // tables here too.
  label.Enum("Overflow",
             {{"ShrinkContent", 0}, {"ClampContent", 1}, {"ResizeFreely", 2}, {"ResizeHeight", 3}});
  label.Enum("Alignment", {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Justified", 3}});
  label.Enum("Effect", {{"None", 0}, {"Shadow", 1}, {"Outline", 2}});
  label.Property("text", &UILabel::text, &UILabel::SetText);
  label.Property("font", &UILabel::font, &UILabel::SetFont);
  label.Property("fontSize", &UILabel::fontSize, &UILabel::SetFontSize);
  label.Property("overflowMethod", &UILabel::overflowMethod, &UILabel::SetOverflowMethod);
  label.Property("alignment", &UILabel::alignment, &UILabel::SetAlignment);
  label.Property("spacingX", &UILabel::spacingX, &UILabel::SetSpacingX);
  label.Property("spacingY", &UILabel::spacingY, &UILabel::SetSpacingY);
  label.Property("maxLineCount", &UILabel::maxLineCount, &UILabel::SetMaxLineCount);
  label.Property("supportEncoding", &UILabel::supportEncoding, &UILabel::SetSupportEncoding);
  label.Property("effectStyle", &UILabel::effectStyle, &UILabel::SetEffectStyle);
  label.Property("effectColor", &UILabel::effectColor, &UILabel::SetEffectColor);
  label.Property("effectDistance", &UILabel::effectDistance, &UILabel::SetEffectDistance);
  // Setting either line colour turns this lock on again, so a script that wants the colours stored
  // but the lock off writes lockLineColor last.
  label.Property("lockLineColor", &UILabel::lockLineColor, &UILabel::SetLockLineColor);
  label.Property("underlineColor", &UILabel::underlineColor, &UILabel::SetUnderlineColor);
  label.Property("deletelineColor", &UILabel::deletelineColor, &UILabel::SetDeletelineColor);
  // Read only, yet reading either of these two may lay the text out first and so resize the
  // widget.
  label.Property("finalFontSize", [](UILabel& l) { return l.finalFontSize(); });
  label.Property("printedSize", [](UILabel& l) { return l.printedSize(); });
  label.Method("GetCharacterIndexAtPosition", &UILabel::GetCharacterIndexAtPosition);
  label.Method("GetUrlAtPosition", &UILabel::GetUrlAtPosition);
  // Takes a byte index, as GetCharacterIndexAtPosition returns it, not a count of characters; the
  // two differ once the text holds multibyte UTF-8.
  label.Method("GetUrlAtCharacterIndex", &UILabel::GetUrlAtCharacterIndex);
}

}  // namespace uikit
