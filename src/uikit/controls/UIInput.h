#pragma once
// A text field over a label: put on an object with a collider (and most
// often a box sprite), it edits the text its `label` shows.
//
// Pressing it selects it (the UI camera's selected object is what takes the
// keyboard) and puts the caret under the pointer; dragging selects, a press
// with Shift extends the selection, a double click selects a word. While
// selected it reads each frame's keystrokes: typed text goes in at the
// caret; Backspace and Delete; the arrows (with Shift selecting, with Ctrl
// by words; up and down between the lines of a multi-line field); Home and
// End; Ctrl with A (all), C (copy), X (cut) and V (paste), through the
// client's clipboard; Return submits (in a multi-line field it breaks the
// line, and Ctrl+Return submits); Escape lets go of the keyboard. What an
// input method composes shows at the caret, underlined, until it is typed.
//
// The text is a TextEditor's: validation, the character limit and whole
// UTF-8 characters. The label shows it with markup off: a single-line field
// one line of it, scrolled sideways to keep the caret in sight; a multi-line
// one the lines that fit, scrolled down likewise. A password shows a '*' a
// character and is never copied. An empty field that is not selected shows
// `defaultText`.
//
// onChange hears each change of the text, a player's or a script's (not the
// text it starts with); onSubmit the text submitted; onSelect whether the
// field took the keyboard or let go of it.
//
// On a phone, taking the keyboard opens the on-screen one
// (TouchScreenKeyboard); letting go or submitting closes it, and a press on
// the field opens it again. While selected the field tells where its caret
// stands on the screen (Input::textInputRect), for the window to put an
// input method's candidates beside it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RenderMath.h"
#include "engine/input/Input.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/controls/TextEditor.h"
#include "uikit/controls/UIInputCaret.h"
#include "uikit/text/UILabel.h"

namespace uikit {

class UIInput : public engine::Component, public UIEventReceiver {
 public:
  using Validation = TextEditor::Validation;

  engine::Ref<UILabel> label;
  std::function<void(const std::string&)> onChange;
  std::function<void(const std::string&)> onSubmit;
  std::function<void(bool)> onSelect;

  const std::string& value() const { return editor_.text(); }
  void SetValue(const std::string& text);
  const std::string& defaultText() const { return defaultText_; }
  void SetDefaultText(const std::string& text);
  Validation validation() const { return editor_.validation; }
  void SetValidation(Validation validation);
  // In characters; 0: none.
  int characterLimit() const { return editor_.characterLimit; }
  void SetCharacterLimit(int limit);
  bool multiLine() const { return editor_.multiLine; }
  void SetMultiLine(bool on);
  bool password() const { return password_; }
  void SetPassword(bool on);
  const engine::Color& caretColor() const { return caretColor_; }
  void SetCaretColor(const engine::Color& color);
  const engine::Color& selectionColor() const { return selectionColor_; }
  void SetSelectionColor(const engine::Color& color);

  // Whether it takes the keyboard; setting it selects or deselects the field.
  bool isSelected() const { return selected_; }
  void SetIsSelected(bool selected);
  // Byte offsets into the text.
  int caretPosition() const { return static_cast<int>(editor_.caret()); }
  void SetCaretPosition(int position);
  int selectionStart() const { return static_cast<int>(editor_.selectionStart()); }
  int selectionEnd() const { return static_cast<int>(editor_.selectionEnd()); }
  void SelectAll();
  // Tells onSubmit the text.
  void Submit();

  void OnPress(bool pressed) override;
  void OnDrag(engine::Vector2 delta) override;
  void OnDoubleClick() override;
  void OnSelect(bool selected) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  // The text read again under changed rules.
  void Reread();
  void HandleKeystrokes();
  void HandleKey(const engine::Keystroke& stroke);
  // After an edit: shown again, told.
  void Changed();
  // The keyboard let go of: the on-screen one closed, no caret to place candidates at.
  void LetGoOfKeyboard();
  // The caret's place on the screen, to Input::textInputRect.
  void TellCaretPlace();
  void Moved();
  void Paste();
  void MoveVertically(int lines, bool extend);
  std::size_t PointerIndex();

  // The label's text and the boxes, from the text, the caret and the composition.
  void Refresh();
  void BuildDisplay();
  void ScrollSideways(std::size_t caret);
  void ScrollDown(std::size_t caret);
  void PlaceBoxes();
  // Text offsets to the display's (masked, the composition in), and back.
  std::size_t DisplayOf(std::size_t index) const;
  std::size_t TextOf(std::size_t displayIndex) const;
  UIInputCaret* Caret();
  bool composing() const { return selected_ && !composition_.empty(); }

  TextEditor editor_;
  std::string defaultText_;
  bool password_ = false;
  engine::Color caretColor_{1, 1, 1, 1};
  engine::Color selectionColor_{1, 0.87f, 0.55f, 0.5f};
  bool started_ = false;
  bool selected_ = false;
  std::string composition_;
  std::string display_;     // what the text shows as, whole
  std::size_t scroll_ = 0;  // the display's first byte shown
  bool shown_ = false;      // the label shows the display (not the default text)
  bool dirty_ = true, boxesDirty_ = false;
  bool caretLit_ = false;
  double blinkStart_ = 0;
  int shownWidth_ = 0, shownHeight_ = 0;
  engine::Ref<UIInputCaret> caret_;
  std::vector<UIInputCaret::Box> boxes_;
  UIInputCaret::Box caretBox_{};  // where the caret stands, lit or not; zero size when it does not show
};

}  // namespace uikit
