/*
 * Runs a text field over a TextEditor: events and keystrokes edit the text, and a label and a
 * caret widget show it. Edits end in Changed, caret moves in Moved; both set dirty_, and the next
 * Update rebuilds the label in Refresh, while boxesDirty_ alone moves just the boxes. Indices come
 * in three kinds: bytes of the editor's text, bytes of display_ (stars for a password, the
 * composition put in at the caret), and bytes of the label's text, which is display_ from scroll_
 * on. DisplayOf and TextOf convert between the first two, and scroll_ separates the last two.
 */
#include "uikit/controls/UIInput.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/platform/Clipboard.h"
#include "uikit/input/UICamera.h"

namespace uikit {
namespace {

constexpr float kCaretWidth = 2;
constexpr double kBlinkPeriod = 1.0;  // lit for the first half

double Now() { return engine::Engine::Current().unscaledTime(); }

// `count` characters on from `index` (or back, for a negative count), as far as the text goes.
std::size_t Step(std::string_view text, std::size_t index, long count) {
  for (; count > 0 && index < text.size(); --count) index = TextEditor::NextBoundary(text, index);
  for (; count < 0 && index > 0; ++count) index = TextEditor::PreviousBoundary(text, index);
  return index;
}

// The x of a caret before byte `index` on `line` (its end when past it).
float XOnLine(const TextLayout& layout, const TextLayout::Line& line, int index) {
  // Takes the first glyph that starts at or after the index; past the last one, its x plus its
  // advance. A line without glyphs gives its left edge.
  for (int k = line.first; k < line.end; ++k)
    if (layout.placed[k].first >= index) return layout.placed[k].x;
  if (line.first == line.end) return line.left;
  const TextLayout::Placed& last = layout.placed[line.end - 1];
  return last.x + last.advance;
}

}  // namespace

void UIInput::Start() {
  // Until now SetValue has marked the field dirty without telling onChange.
  started_ = true;
  dirty_ = true;
}

void UIInput::SetValue(const std::string& text) {
  if (!editor_.SetText(text)) return;
  if (started_)
    Changed();
  else
    dirty_ = true;
}

void UIInput::SetDefaultText(const std::string& text) {
  defaultText_ = text;
  dirty_ = true;
}

void UIInput::Reread() {
  const std::size_t caret = editor_.caret(), anchor = editor_.anchor();
  // A copy is passed because SetText empties the editor's string before reading its argument.
  if (editor_.SetText(std::string(editor_.text()))) {
    if (started_) Changed();
    return;
  }
  // Unchanged by the new rules: the caret and the selection stay.
  editor_.SetCaret(anchor, false);
  // The anchor was placed first and the caret is extended from it, which restores the selection's
  // direction as well.
  editor_.SetCaret(caret, true);
  dirty_ = true;
}

void UIInput::SetValidation(Validation validation) {
  editor_.validation = validation;
  Reread();
}

void UIInput::SetCharacterLimit(int limit) {
  editor_.characterLimit = std::max(limit, 0);
  Reread();
}

void UIInput::SetMultiLine(bool on) {
  editor_.multiLine = on;
  Reread();
}

void UIInput::SetPassword(bool on) {
  password_ = on;
  dirty_ = true;
}

void UIInput::SetCaretColor(const engine::Color& color) {
  caretColor_ = color;
  boxesDirty_ = true;
}

void UIInput::SetSelectionColor(const engine::Color& color) {
  selectionColor_ = color;
  boxesDirty_ = true;
}

// selected_ is left to OnSelect. Letting go acts when the camera's selection is this object, so a
// selection that has moved on to another one stays.
void UIInput::SetIsSelected(bool selected) {
  if (selected)
    UICamera::SetSelectedObject(gameObject());
  else if (selected_ && UICamera::selectedObject() == gameObject())
    UICamera::SetSelectedObject(nullptr);
}

void UIInput::SetCaretPosition(int position) {
  editor_.SetCaret(static_cast<std::size_t>(std::max(position, 0)), false);
  Moved();
}

void UIInput::SelectAll() {
  editor_.SelectAll();
  Moved();
}

void UIInput::Submit() {
  // A copy is called, so the handler may replace onSubmit while it runs.
  if (auto tell = onSubmit) tell(editor_.text());
  engine::TouchScreenKeyboard::Close();
}

void UIInput::LetGoOfKeyboard() {
  engine::TouchScreenKeyboard::Close();
  engine::Input::SetTextInputRect({});
}

void UIInput::TellCaretPlace() {
  const UICamera* camera = UICamera::ForLayer(gameObject()->layer);
  UIInputCaret* caret = caret_.get();
  if (!camera || !caret || caretBox_.min == caretBox_.max) return;
  const engine::Transform& t = caret->transform();
  const engine::Vector2 a = camera->WorldToScreen(t.TransformPoint({caretBox_.min.x, caretBox_.min.y, 0}));
  const engine::Vector2 b = camera->WorldToScreen(t.TransformPoint({caretBox_.max.x, caretBox_.max.y, 0}));
  // Whole pixels, as a window takes them.
  engine::Input::SetTextInputRect(engine::Rect::MinMaxRect(std::round(std::min(a.x, b.x)), std::round(std::min(a.y, b.y)),
                                                           std::round(std::max(a.x, b.x)), std::round(std::max(a.y, b.y))));
}

void UIInput::Changed() {
  dirty_ = true;
  // A restarted blink begins with its lit half, so the caret shows right after an edit.
  blinkStart_ = Now();
  if (auto tell = onChange) tell(editor_.text());
}

void UIInput::Moved() {
  dirty_ = true;
  blinkStart_ = Now();
}

void UIInput::OnSelect(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  composition_.clear();
  if (selected) {
    editor_.SetCaret(editor_.text().size(), false);
    engine::TouchScreenKeyboard::Open();
  } else {
    LetGoOfKeyboard();
  }
  Moved();
  if (auto tell = onSelect) tell(selected);
}

void UIInput::OnDisable() {
  if (!selected_) return;
  // Told nothing by the camera now: let go of the keyboard here.
  selected_ = false;
  composition_.clear();
  LetGoOfKeyboard();
  // selected_ is false by now, so a notice from this call ends at OnSelect's first line and
  // onSelect is told once.
  if (UICamera::selectedObject() == gameObject()) UICamera::SetSelectedObject(nullptr);
  Refresh();
  if (auto tell = onSelect) tell(false);
}

std::size_t UIInput::PointerIndex() {
  UILabel* l = label.get();
  const UICamera::Touch* touch = UICamera::currentTouch();
  const UICamera* camera = UICamera::current();
  if (!l || !touch || !camera) return editor_.caret();
  // Screen to world, to the label's space, to the text's origin; the layout then answers with a
  // byte of the label's text, to which scroll_ is added.
  const engine::Vector3 local = l->transform().InverseTransformPoint(camera->ScreenToWorld(touch->position));
  const engine::Vector2 origin = l->textOrigin();
  const int at = TextPrinter::CaretIndexAt(l->layout(), {local.x - origin.x, local.y - origin.y});
  return TextOf(scroll_ + static_cast<std::size_t>(at));
}

void UIInput::OnPress(bool pressed) {
  if (!pressed || !selected_) return;
  engine::TouchScreenKeyboard::Open();  // again, after a submit closed it
  const bool shift = engine::Input::GetKey(engine::KeyCode::LeftShift) ||
                     engine::Input::GetKey(engine::KeyCode::RightShift);
  editor_.SetCaret(PointerIndex(), shift);
  Moved();
}

void UIInput::OnDrag(engine::Vector2) {
  if (!selected_) return;
  editor_.SetCaret(PointerIndex(), true);
  Moved();
}

void UIInput::OnDoubleClick() {
  if (!selected_) return;
  editor_.SelectWordAt(PointerIndex());
  Moved();
}

void UIInput::Paste() {
  if (editor_.Insert(engine::Clipboard::Current().GetText())) Changed();
}

void UIInput::MoveVertically(int lines, bool extend) {
  UILabel* l = label.get();
  if (!editor_.multiLine || !l) {
    // Without lines to move between, up acts as Home and down as End.
    lines < 0 ? editor_.MoveHome(extend) : editor_.MoveEnd(extend);
    return;
  }
  // From the caret's place on the label to the line above or below, at the same x.
  const TextLayout& layout = l->layout();
  if (layout.lines.empty()) return;
  const std::size_t shown = DisplayOf(editor_.caret()) - scroll_;
  const TextPrinter::Caret at = TextPrinter::CaretAt(layout, static_cast<int>(shown));
  const int target = at.line + lines;
  // Above the window the caret goes one character before its top, and ScrollDown then brings the
  // window up to that paragraph.
  if (target < 0) return editor_.SetCaret(TextOf(scroll_ > 0 ? Step(display_, scroll_, -1) : 0), extend);
  if (target >= static_cast<int>(layout.lines.size())) return editor_.MoveEnd(extend);
  const TextLayout::Line& line = layout.lines[target];
  const int index = TextPrinter::CaretIndexAt(layout, {at.x, line.top - line.height / 2});
  editor_.SetCaret(TextOf(scroll_ + static_cast<std::size_t>(index)), extend);
}

void UIInput::HandleKey(const engine::Keystroke& k) {
  using engine::KeyCode;
  // A password is neither copied nor cut, though pasting over it stays possible.
  const bool copyable = !password_ && editor_.hasSelection();
  // Cases that return need no Moved(), as an edit calls Changed(); those that break are caret
  // moves and Ctrl+A, and reach it at the end.
  switch (k.key) {
    case KeyCode::Backspace:
      if (editor_.DeleteBackward(k.control)) Changed();
      return;
    case KeyCode::Delete:
      if (editor_.DeleteForward(k.control)) Changed();
      return;
    case KeyCode::LeftArrow: editor_.MoveLeft(k.control, k.shift); break;
    case KeyCode::RightArrow: editor_.MoveRight(k.control, k.shift); break;
    case KeyCode::UpArrow: MoveVertically(-1, k.shift); break;
    case KeyCode::DownArrow: MoveVertically(1, k.shift); break;
    case KeyCode::Home:
      k.control ? editor_.SetCaret(0, k.shift) : editor_.MoveHome(k.shift);
      break;
    case KeyCode::End:
      k.control ? editor_.SetCaret(editor_.text().size(), k.shift) : editor_.MoveEnd(k.shift);
      break;
    case KeyCode::Return:
      if (editor_.multiLine && !k.control) {
        if (editor_.Insert("\n")) Changed();
      } else {
        Submit();
      }
      return;
    case KeyCode::Escape: SetIsSelected(false); return;
    default:
      if (!k.control) return;
      if (k.key == KeyCode::A) {
        editor_.SelectAll();
      } else if (k.key == engine::KeyOffset(KeyCode::A, 'c' - 'a')) {
        if (copyable) engine::Clipboard::Current().SetText(editor_.selection());
        return;
      } else if (k.key == engine::KeyOffset(KeyCode::A, 'x' - 'a')) {
        if (!copyable) return;
        engine::Clipboard::Current().SetText(editor_.Cut());
        Changed();
        return;
      } else if (k.key == engine::KeyOffset(KeyCode::A, 'v' - 'a')) {
        Paste();
        return;
      } else {
        return;
      }
  }
  Moved();
}

void UIInput::HandleKeystrokes() {
  for (const engine::Keystroke& k : engine::Input::keystrokes()) {
    if (!selected_) return;  // Escape, or a script told of a change, let go
    if (k.key == engine::KeyCode::None) {
      if (editor_.Insert(k.text)) Changed();
    } else if (composition_.empty()) {
      // While an input method composes, the keys are its own.
      HandleKey(k);
    }
  }
}

void UIInput::Update() {
  if (selected_) {
    HandleKeystrokes();
    // selected_ is asked again, since a keystroke may have deselected the field. The composition
    // is kept as a copy so that a change shows as a difference.
    if (const std::string& composing = engine::Input::compositionString(); selected_ && composing != composition_) {
      composition_ = composing;
      Moved();
    }
    // 0.3 seconds after the last edit or move gives lit, 0.7 dark, and 1.2 wraps to 0.2, lit
    // again.
    const bool lit = selected_ && std::fmod(Now() - blinkStart_, kBlinkPeriod) < kBlinkPeriod / 2;
    if (lit != caretLit_) {
      caretLit_ = lit;
      boxesDirty_ = true;
    }
  }
  // The label's size can change from outside, by its anchors or a script, so it is compared with
  // the one last laid out for.
  if (const UILabel* l = label.get(); l && (l->width() != shownWidth_ || l->height() != shownHeight_)) dirty_ = true;
  if (dirty_)
    Refresh();
  else if (boxesDirty_)
    PlaceBoxes();
  if (selected_) TellCaretPlace();
}

std::size_t UIInput::DisplayOf(std::size_t index) const {
  const std::string& text = editor_.text();
  std::size_t at = password_ ? TextEditor::CharacterCount(std::string_view(text).substr(0, index)) : index;
  // The composition sits at the caret, so the caret maps to its end: in "abcd" with the caret at 2
  // and "xy" composing, 1 stays 1, 2 becomes 4 and 3 becomes 5.
  if (composing() && index >= editor_.caret())
    at += password_ ? TextEditor::CharacterCount(composition_) : composition_.size();
  return at;
}

std::size_t UIInput::TextOf(std::size_t displayIndex) const {
  const std::size_t caret = DisplayOf(editor_.caret());
  if (composing()) {
    const std::size_t composed = password_ ? TextEditor::CharacterCount(composition_) : composition_.size();
    // Places inside the composition have no byte in the text and give the caret: with "abcd", the
    // caret at 2 and "xy" composing, 2 to 4 give 2, and 5 gives 3.
    if (displayIndex + composed >= caret && displayIndex <= caret) return editor_.caret();
    if (displayIndex > caret) displayIndex -= composed;
  }
  if (!password_) return displayIndex;
  // Each star is one byte, so the display index is a character count and is walked off in the real
  // text.
  return Step(editor_.text(), 0, static_cast<long>(displayIndex));
}

void UIInput::BuildDisplay() {
  const std::string& text = editor_.text();
  display_.clear();
  if (password_) {
    display_.assign(TextEditor::CharacterCount(text), '*');
  } else {
    display_ = text;
  }
  if (composing()) {
    const std::size_t at = password_ ? TextEditor::CharacterCount(std::string_view(text).substr(0, editor_.caret()))
                                     : editor_.caret();
    display_.insert(at, password_ ? std::string(TextEditor::CharacterCount(composition_), '*') : composition_);
  }
}

void UIInput::ScrollSideways(std::size_t caret) {
  UILabel* l = label.get();
  // Room is kept for the caret itself: a label 100 wide leaves 98 units, and `reach` is then 99
  // characters.
  const float room = std::max(static_cast<float>(l->width()) - kCaretWidth, 1.0f);
  // No glyph is narrower than a unit: `reach` characters fill the field.
  const long reach = static_cast<long>(room) + 1;
  // A caret left of the window pulls its start back. One far to the right moves the start to at
  // most `reach` characters behind it, which bounds the text to be measured.
  if (caret < scroll_) scroll_ = caret;
  if (const std::size_t back = Step(display_, caret, -reach); back > scroll_) scroll_ = back;
  // Measured over the part that can show: from `reach` before the window to
  // the end, or to `reach` past the caret when the text goes on further.
  const std::size_t from = Step(display_, scroll_, -reach);
  const std::size_t ahead = Step(display_, caret, reach);
  const bool toEnd = ahead == display_.size();
  PrintSettings settings = l->printSettings();
  // Measured without the label's region and line limit; left alignment gives positions that
  // compare directly.
  settings.regionWidth = settings.regionHeight = 0;
  settings.maxLines = 0;
  settings.alignment = TextAlignment::Left;
  const TextLayout m = TextPrinter::Layout(display_.substr(from, ahead - from), settings);
  // The layout starts at `from`, so indices are taken relative to it; those passed lie between
  // `from` and `ahead`.
  auto x = [&](std::size_t index) { return TextPrinter::CaretAt(m, static_cast<int>(index - from)).x; };
  // With lines to measure, the window first gives up characters at its start until the caret fits:
  // at 98 units of room, a caret 120 units in drops at least the first 22 units.
  if (m.lines.empty()) return;
  while (scroll_ < caret && x(caret) - x(scroll_) > room) scroll_ = TextEditor::NextBoundary(display_, scroll_);
  // Text deleted at the end: the window goes back to show what fits.
  if (toEnd)
    while (scroll_ > from && x(ahead) - x(TextEditor::PreviousBoundary(display_, scroll_)) <= room)
      scroll_ = TextEditor::PreviousBoundary(display_, scroll_);
}

void UIInput::ScrollDown(std::size_t caret) {
  UILabel* l = label.get();
  PrintSettings settings = l->printSettings();
  const float lineHeight = settings.fontSize + settings.spacingY;
  // The last line needs no spacing after it, so one spacing is added: height 70, font 20 and
  // spacing 5 give 75 / 25 = 3 lines.
  const int visible = std::max(1, static_cast<int>((l->height() + settings.spacingY) / lineHeight));
  if (caret < scroll_) {
    // Back to the start of the caret's paragraph; a caret at 0 is kept apart because 0 - 1 would
    // wrap.
    const std::size_t lineStart = caret == 0 ? std::string::npos : display_.rfind('\n', caret - 1);
    scroll_ = lineStart == std::string::npos ? 0 : lineStart + 1;
  }
  // The caret's paragraph laid out from the window's top as the label would.
  std::size_t paragraphEnd = display_.find('\n', caret);
  if (paragraphEnd == std::string::npos) paragraphEnd = display_.size();
  // The width stays, so lines wrap as on the label, but no height or line limit hides lines below
  // the window.
  settings.regionHeight = 0;
  settings.maxLines = 0;
  const TextLayout m = TextPrinter::Layout(display_.substr(scroll_, paragraphEnd - scroll_), settings);
  if (m.lines.empty()) return;
  const int line = TextPrinter::CaretAt(m, static_cast<int>(caret - scroll_)).line;
  if (line >= visible) scroll_ += static_cast<std::size_t>(m.lines[line - visible + 1].textFirst);
}

void UIInput::Refresh() {
  dirty_ = false;
  UILabel* l = label.get();
  if (!l || !l->gameObject()) return;
  l->SetSupportEncoding(false);
  l->SetOverflowMethod(UILabel::Overflow::ClampContent);
  l->SetMaxLineCount(editor_.multiLine ? 0 : 1);
  shownWidth_ = l->width();
  shownHeight_ = l->height();
  shown_ = selected_ || !editor_.text().empty();
  if (!shown_) {
    scroll_ = 0;
    l->SetText(defaultText_);
    PlaceBoxes();
    return;
  }
  BuildDisplay();
  // An edit may have left scroll_ past the end or inside a multi-byte character, which the loop
  // steps back out of.
  scroll_ = std::min(scroll_, display_.size());
  while (scroll_ > 0 && scroll_ < display_.size() &&
         (static_cast<unsigned char>(display_[scroll_]) & 0xC0) == 0x80)
    --scroll_;
  const std::size_t caret = DisplayOf(editor_.caret());
  editor_.multiLine ? ScrollDown(caret) : ScrollSideways(caret);
  // What can show of the rest: no more characters than the field has room for.
  const long room = static_cast<long>(l->width() + 1) * (editor_.multiLine ? std::max(l->height() / 4, 1) : 1);
  l->SetText(display_.substr(scroll_, Step(display_, scroll_, room) - scroll_));
  PlaceBoxes();
}

// Expects a label with an object, which PlaceBoxes checks. It returns the known caret, else one
// found under the label, else a new one.
UIInputCaret* UIInput::Caret() {
  UILabel* l = label.get();
  if (UIInputCaret* c = caret_.get(); c && c->gameObject()) return c;
  // A copy of a field brings its caret along, below its label.
  engine::GameObject* object = l->gameObject();
  for (int i = 0; i < object->transform().childCount(); ++i)
    if (auto* found = object->transform().GetChild(i)->gameObject()->GetComponent<UIInputCaret>()) {
      caret_ = engine::Ref<UIInputCaret>(found);
      return found;
    }
  engine::GameObject* child = engine::GameObject::Create("caret");
  // Boxes are given in the label's local units, so the caret has to share its space; the layer
  // likewise follows the label.
  child->layer = object->layer;
  child->transform().SetParent(&object->transform(), false);
  caret_ = engine::Ref<UIInputCaret>(child->AddComponent<UIInputCaret>());
  return caret_.get();
}

void UIInput::PlaceBoxes() {
  boxesDirty_ = false;
  UILabel* l = label.get();
  if (!l || !l->gameObject()) return;
  UIInputCaret* caret = Caret();
  caret->SetFont(l->font());
  caret->SetDepth(l->depth() + 1);
  boxes_.clear();
  caretBox_ = {};
  if (shown_ && selected_) {
    const TextLayout& layout = l->layout();
    const engine::Vector2 origin = l->textOrigin();
    const PrintSettings settings = l->printSettings();
    const auto shownLength = static_cast<int>(l->text().size());
    auto local = [&](std::size_t displayIndex) {
      // Clamped to the part the label shows: with scroll_ 10 and 20 bytes shown, 4 gives 0, 15
      // gives 5 and 50 gives 20.
      return static_cast<int>(std::clamp<std::size_t>(displayIndex, scroll_, scroll_ + shownLength) - scroll_);
    };
    // Boxes over [from, to) of the label's text, line by line, `height` high from each line's foot (0: the line's height).
    auto span = [&](int from, int to, float height, const engine::Color& color) {
      for (const TextLayout::Line& line : layout.lines) {
        const int a = std::max(from, line.textFirst), b = std::min(to, line.textEnd);
        if (a >= b) continue;
        const float x0 = origin.x + std::round(XOnLine(layout, line, a));
        const float x1 = origin.x + std::round(XOnLine(layout, line, b));
        const float bottom = origin.y + line.top - line.height;
        boxes_.push_back({{x0, bottom}, {x1, bottom + (height > 0 ? height : line.height)}, color});
      }
    };
    if (editor_.hasSelection() && !composing())
      span(local(DisplayOf(editor_.selectionStart())), local(DisplayOf(editor_.selectionEnd())), 0, selectionColor_);
    if (composing()) {
      const std::size_t end = DisplayOf(editor_.caret());
      const std::size_t composed = password_ ? TextEditor::CharacterCount(composition_) : composition_.size();
      // A font of size 28 gets an underline 2 high, and small fonts at least 1.
      span(local(end - composed), local(end), std::max(1.0f, std::round(settings.fontSize / 14.0f)), caretColor_);
    }
    {
      float x = 0, top = 0, height = static_cast<float>(settings.fontSize);
      if (layout.lines.empty()) {
        // Nothing printed: where a first line would stand.
        const auto corners = l->localCorners();
        const float share = l->alignment() == TextAlignment::Center ? 0.5f
                            : l->alignment() == TextAlignment::Right ? 1.0f
                                                                     : 0.0f;
        x = corners[1].x + std::floor(l->width() * share);
        // With a centred pivot, height 40 and font 20, the line starts 10 below the top edge.
        top = corners[1].y - std::floor((l->height() - height) * (1 - l->pivotOffset().y));
      } else {
        const TextPrinter::Caret at = TextPrinter::CaretAt(layout, local(DisplayOf(editor_.caret())));
        const TextLayout::Line& line = layout.lines[at.line];
        x = origin.x + std::round(at.x);
        top = origin.y + line.top;
        height = line.height;
      }
      // Kept even in the dark half of the blink, so TellCaretPlace has a place to report.
      caretBox_ = {{x, top - height}, {x + kCaretWidth, top}, caretColor_};
      if (caretLit_) boxes_.push_back(caretBox_);
    }
  }
  caret->SetBoxes(boxes_);
}

}  // namespace uikit
