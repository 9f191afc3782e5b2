// Describes UIInput to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIInput.h"

namespace uikit {

void RegisterUIInput(engine::ClassRegistry& registry) {
  // Held by reference, so that what follows is added to the registry's own description and not to
  // a copy.
  auto& input = registry.Class<UIInput, engine::Component>("UIInput");
  input.Enum("Validation", {{"None", 0}, {"Integer", 1}, {"Float", 2}, {"Alphanumeric", 3}, {"Name", 4}});
  input.Field("label", &UIInput::label);
  // The rules first: a copy's text is read by them.
  input.Property("validation", &UIInput::validation, &UIInput::SetValidation);
  input.Property("characterLimit", &UIInput::characterLimit, &UIInput::SetCharacterLimit);
  input.Property("multiLine", &UIInput::multiLine, &UIInput::SetMultiLine);
  input.Property("password", &UIInput::password, &UIInput::SetPassword);
  // The getter is wrapped in a lambda because value() returns a reference; the lambda's deduced
  // return type drops it, so a reader gets a string of its own.
  input.Property("value", [](const UIInput& i) { return i.value(); }, &UIInput::SetValue);
  input.Property("defaultText", [](const UIInput& i) { return i.defaultText(); }, &UIInput::SetDefaultText);
  input.Property("caretColor", [](const UIInput& i) { return i.caretColor(); }, &UIInput::SetCaretColor);
  input.Property("selectionColor", [](const UIInput& i) { return i.selectionColor(); }, &UIInput::SetSelectionColor);
  input.Field("onChange", &UIInput::onChange);
  input.Field("onSubmit", &UIInput::onSubmit);
  input.Field("onSelect", &UIInput::onSelect);
  input.Property("isSelected", &UIInput::isSelected, &UIInput::SetIsSelected);
  // Counted in bytes, unlike characterLimit, which counts characters: after a single two-byte
  // letter the caret is at 2.
  input.Property("caretPosition", &UIInput::caretPosition, &UIInput::SetCaretPosition);
  // The ends of the selection have getters only; a script changes them through SelectAll or by
  // moving the caret.
  input.Property("selectionStart", &UIInput::selectionStart);
  input.Property("selectionEnd", &UIInput::selectionEnd);
  input.Method("SelectAll", &UIInput::SelectAll);
  input.Method("Submit", &UIInput::Submit);
}

}  // namespace uikit
