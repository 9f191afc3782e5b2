/*
 * Edits UTF-8 text held as one string with two byte offsets, the caret and the anchor. Insert is
 * the one way characters come in: SetText empties the editor and calls it, so set, typed and
 * pasted text meet the same filter, validation and limit. The deleting methods go through Erase,
 * and caret moves mostly through Place. The offsets must stay on character boundaries, which the
 * boundary functions find by skipping continuation bytes, those of the form 10xxxxxx. Changing the
 * validation, limit or line mode does not touch the text already held; that takes another SetText.
 */
#include "uikit/controls/TextEditor.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Utf8.h"

namespace uikit {
namespace {

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsWordCharacter(char32_t c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || (c >= 0x80 && c != U'\u3000' && c != U'\u00A0');
}

// The character before byte i of well-formed text, 0 at its start.
char32_t Before(std::string_view s, std::size_t i) {
  return i == 0 ? 0 : engine::utf8::Next(s, TextEditor::PreviousBoundary(s, i)).code;
}
char32_t At(std::string_view s, std::size_t i) { return i >= s.size() ? 0 : engine::utf8::Next(s, i).code; }

// What a character's validation looks at around the place it goes: kept
// up to date as characters are added, so that a long paste is read once.
struct Around {
  char32_t last = 0;  // the character before the place, 0 at the start
  char32_t next = 0;  // the character after it, 0 at the end
  bool atStart = true;
  bool point = false, apostrophe = false, minus = false;  // anywhere in the text
};

// `c` as the validation lets it go at the place, or 0.
char32_t Validated(TextEditor::Validation validation, char32_t c, const Around& at) {
  using V = TextEditor::Validation;
  const bool minus = c == '-' && at.atStart && !at.minus;
  // Nothing goes before a number's sign.
  if ((validation == V::Integer || validation == V::Float) && at.atStart && at.next == '-') return 0;
  switch (validation) {
    case V::None: return c;
    case V::Integer: return IsDigit(c) || minus ? c : 0;
    case V::Float: return IsDigit(c) || minus || (c == '.' && !at.point) ? c : 0;
    case V::Alphanumeric: return IsAsciiLetter(c) || IsDigit(c) ? c : 0;
    case V::Name: {
      // The case changes for ASCII letters at the start or after a space: "ann o'neil" becomes
      // "Ann O'neil".
      if (IsAsciiLetter(c) || (c >= 0x80 && c != U'\u3000' && c != U'\u00A0'))
        return (at.last == 0 || at.last == ' ') && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
      const bool between = at.last != 0 && at.last != ' ' && at.last != '\'';
      // Looking at both neighbours keeps a space typed before an existing one from making two in a
      // row.
      if (c == ' ') return between && at.next != ' ' ? c : 0;
      if (c == '\'') return between && !at.apostrophe ? c : 0;
      return 0;
    }
  }
  return 0;
}

}  // namespace

std::size_t TextEditor::NextBoundary(std::string_view text, std::size_t index) {
  if (index >= text.size()) return text.size();
  // At least one byte forward, then past continuation bytes: from 0 in a text that opens with a
  // three-byte character, the result is 3.
  ++index;
  while (index < text.size() && (static_cast<std::uint8_t>(text[index]) & 0xC0) == 0x80) ++index;
  return index;
}

std::size_t TextEditor::PreviousBoundary(std::string_view text, std::size_t index) {
  index = std::min(index, text.size());
  if (index == 0) return 0;
  --index;
  while (index > 0 && (static_cast<std::uint8_t>(text[index]) & 0xC0) == 0x80) --index;
  return index;
}

std::size_t TextEditor::CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

std::string_view TextEditor::selection() const {
  return std::string_view(text_).substr(selectionStart(), selectionEnd() - selectionStart());
}

bool TextEditor::Insert(std::string_view typed) {
  const std::size_t from = selectionStart(), to = selectionEnd();
  std::string head = text_.substr(0, from);
  const std::string_view tail = std::string_view(text_).substr(to);
  // The selection is left out of the count, so what it held makes room: with a limit of 5 and
  // three of five characters selected, three more fit.
  std::size_t count = CharacterCount(head) + CharacterCount(tail);
  const std::size_t limit = characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : SIZE_MAX;
  auto has = [&](char c) { return head.find(c) != std::string::npos || tail.find(c) != std::string_view::npos; };
  Around around{Before(head, head.size()), At(tail, 0), head.empty(), has('.'), has('\''), has('-')};
  bool inserted = false;
  for (std::size_t i = 0; i < typed.size() && count < limit;) {
    const engine::utf8::Char d = engine::utf8::Next(typed, i);
    i += d.length;
    char32_t c = d.code;
    if (c == '\r') {
      if (i < typed.size() && typed[i] == '\n') continue;  // a Windows line break is one
      c = '\n';
    }
    if (c == '\n' && !multiLine) c = ' ';
    if ((c < 0x20 && c != '\n') || c == 0x7F) continue;
    if (!(c = Validated(validation, c, around))) continue;
    engine::utf8::Append(head, c);
    ++count;
    inserted = true;
    around.last = c;
    around.atStart = false;
    around.point = around.point || c == '.';
    around.apostrophe = around.apostrophe || c == '\'';
    around.minus = around.minus || c == '-';
  }
  // With a selection and nothing accepted the call goes on: the selection is removed and the text
  // counts as changed.
  if (!inserted && from == to) return false;
  const std::size_t caret = head.size();
  // `tail` is a view into text_, so it has to be appended before text_ is replaced.
  text_ = std::move(head.append(tail));
  caret_ = anchor_ = caret;
  return true;
}

bool TextEditor::SetText(std::string_view text) {
  const std::string before = std::move(text_);
  // A moved-from string has no fixed content, so it is emptied before Insert reads it. `text` must
  // not be a view of text_.
  text_.clear();
  caret_ = anchor_ = 0;
  Insert(text);
  return text_ != before;
}

void TextEditor::Erase(std::size_t from, std::size_t to) {
  text_.erase(from, to - from);
  caret_ = anchor_ = from;
}

bool TextEditor::DeleteBackward(bool word) {
  if (hasSelection()) {
    Erase(selectionStart(), selectionEnd());
    return true;
  }
  if (caret_ == 0) return false;
  Erase(word ? WordLeft(caret_) : PreviousBoundary(text_, caret_), caret_);
  return true;
}

bool TextEditor::DeleteForward(bool word) {
  if (hasSelection()) {
    Erase(selectionStart(), selectionEnd());
    return true;
  }
  if (caret_ == text_.size()) return false;
  Erase(caret_, word ? WordRight(caret_) : NextBoundary(text_, caret_));
  return true;
}

std::string TextEditor::Cut() {
  // Copied first, since selection() is a view that Erase invalidates.
  std::string cut(selection());
  if (!cut.empty()) Erase(selectionStart(), selectionEnd());
  return cut;
}

// Passes non-word characters, then a word: in "foo, bar" from 8 the result is 5, and from 5 it is
// 0.
std::size_t TextEditor::WordLeft(std::size_t from) const {
  while (from > 0 && !IsWordCharacter(Before(text_, from))) from = PreviousBoundary(text_, from);
  while (from > 0 && IsWordCharacter(Before(text_, from))) from = PreviousBoundary(text_, from);
  return from;
}

// The mirror of WordLeft: in "foo, bar" from 0 the result is 3, and from 3 it is 8.
std::size_t TextEditor::WordRight(std::size_t from) const {
  while (from < text_.size() && !IsWordCharacter(At(text_, from))) from = NextBoundary(text_, from);
  while (from < text_.size() && IsWordCharacter(At(text_, from))) from = NextBoundary(text_, from);
  return from;
}

void TextEditor::Place(std::size_t caret, bool extend) {
  caret_ = caret;
  if (!extend) anchor_ = caret;
}

void TextEditor::MoveLeft(bool word, bool extend) {
  // Collapsing takes no further step: with 2 to 5 selected, the caret goes to 2.
  if (hasSelection() && !extend) return Place(selectionStart(), false);
  Place(word ? WordLeft(caret_) : PreviousBoundary(text_, caret_), extend);
}

void TextEditor::MoveRight(bool word, bool extend) {
  if (hasSelection() && !extend) return Place(selectionEnd(), false);
  Place(word ? WordRight(caret_) : NextBoundary(text_, caret_), extend);
}

void TextEditor::MoveHome(bool extend) {
  // The search starts before the caret, as a break at the caret ends this line; at 0 the
  // subtraction would wrap. In "ab\ncd" a caret at 4 finds the break at 2 and goes to 3.
  const std::size_t lineStart = caret_ == 0 ? std::string::npos : text_.rfind('\n', caret_ - 1);
  Place(multiLine && lineStart != std::string::npos ? lineStart + 1 : 0, extend);
}

void TextEditor::MoveEnd(bool extend) {
  const std::size_t lineEnd = text_.find('\n', caret_);
  Place(multiLine && lineEnd != std::string::npos ? lineEnd : text_.size(), extend);
}

void TextEditor::SetCaret(std::size_t index, bool extend) {
  // The end of the text is a valid place, and the loop stops there without reading a byte.
  index = std::min(index, text_.size());
  while (index > 0 && index < text_.size() && (static_cast<std::uint8_t>(text_[index]) & 0xC0) == 0x80) --index;
  Place(index, extend);
}

void TextEditor::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

void TextEditor::SelectWordAt(std::size_t index) {
  SetCaret(index, false);
  std::size_t from = caret_, to = caret_;
  // At the end of the text the character before decides, so a click past the last word still
  // selects it.
  const char32_t here = to < text_.size() ? At(text_, to) : Before(text_, to);
  // An empty text or a line break leaves a bare caret and no selection.
  if (here == 0 || here == '\n') return;
  const bool word = IsWordCharacter(here);
  auto same = [&](char32_t c) { return c != 0 && c != '\n' && IsWordCharacter(c) == word; };
  while (from > 0 && same(Before(text_, from))) from = PreviousBoundary(text_, from);
  while (to < text_.size() && same(At(text_, to))) to = NextBoundary(text_, to);
  anchor_ = from;
  caret_ = to;
}

}  // namespace uikit
