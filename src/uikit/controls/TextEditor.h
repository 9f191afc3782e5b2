#pragma once
// The text of a field being edited, without the widget: the text (UTF-8,
// always well-formed), the caret and the selection (byte offsets, always at
// character boundaries: a caret never lands inside a character), and the
// edits a field makes. Whatever comes in, typed or pasted or set, is read
// character by character as engine/core/Utf8.h reads it (each malformed
// part one U+FFFD); control characters dropped, line breaks kept in a multi-line text
// and made spaces in a single line; each character then checked against
// the validation at the place it goes, and the text never longer than the
// character limit (in characters), so a megabyte pasted into a field of 20
// reads 20 characters and stops.
//
// Word moves (Ctrl with the arrows, Backspace and Delete) go over a run of
// spaces and punctuation, then over a run of word characters (letters,
// digits, '_', and every character beyond ASCII but the wide space).
// Home and End go to the start and end of the caret's line.
#include <cstddef>
#include <string>
#include <string_view>

namespace uikit {

class TextEditor {
 public:
  // Integer: digits, a '-' first. Float: digits, one '.', a '-' first.
  // Alphanumeric: ASCII letters and digits. Name: letters, single spaces
  // between words and one apostrophe within a word, each word's first
  // letter upper-cased.
  enum class Validation { None, Integer, Float, Alphanumeric, Name };

  Validation validation = Validation::None;
  bool multiLine = false;
  // 0: no limit.
  int characterLimit = 0;

  const std::string& text() const { return text_; }
  // Replaces the text (read as typed text is); the caret goes to its end.
  // Returns whether the text changed.
  bool SetText(std::string_view text);

  std::size_t caret() const { return caret_; }
  // Where the selection started: the selection runs between it and the caret.
  std::size_t anchor() const { return anchor_; }
  bool hasSelection() const { return anchor_ != caret_; }
  std::size_t selectionStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::size_t selectionEnd() const { return anchor_ < caret_ ? caret_ : anchor_; }
  std::string_view selection() const;

  // Text typed or pasted in place of the selection. Whether the text changed.
  bool Insert(std::string_view typed);
  // Backspace and Delete: the selection, or the character (word) before or
  // after the caret.
  bool DeleteBackward(bool word);
  bool DeleteForward(bool word);
  // The selection's text, taken out.
  std::string Cut();

  // Caret moves. With `extend` the selection grows from its anchor; without
  // it a selection collapses to the side moved to, or the caret moves.
  void MoveLeft(bool word, bool extend);
  void MoveRight(bool word, bool extend);
  void MoveHome(bool extend);
  void MoveEnd(bool extend);
  // The caret at byte `index` (clamped, and moved back to a character's start).
  void SetCaret(std::size_t index, bool extend);
  void SelectAll();
  // The word (or run of other characters) around byte `index`.
  void SelectWordAt(std::size_t index);

  // Stepping over the characters of well-formed UTF-8.
  static std::size_t NextBoundary(std::string_view text, std::size_t index);
  static std::size_t PreviousBoundary(std::string_view text, std::size_t index);
  static std::size_t CharacterCount(std::string_view text);

 private:
  std::size_t WordLeft(std::size_t from) const;
  std::size_t WordRight(std::size_t from) const;
  void Erase(std::size_t from, std::size_t to);
  void Place(std::size_t caret, bool extend);

  std::string text_;
  std::size_t caret_ = 0, anchor_ = 0;
};

}  // namespace uikit
