// The text a field edits, without the widget: what typing and pasting
// keep (validation, the limit, line breaks, malformed UTF-8), and where
// the caret and the selection go, never inside a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uikit/controls/TextEditor.h"

namespace {

using uikit::TextEditor;
using V = TextEditor::Validation;

// The text with the caret as '|' and the selection in brackets: "a[bc|]d".
std::string Show(const TextEditor& e) {
  // Offsets are in bytes, as the editor's caret and selection are.
  std::string s = e.text();
  if (!e.hasSelection()) return s.insert(e.caret(), "|");
  const std::size_t from = e.selectionStart(), to = e.selectionEnd();
  // The closing bracket goes in first, because inserting at `from` would shift `to`. With "abcd",
  // a selection of 1 to 3 and the caret at 3, this gives "abc|]d" and then "a[bc|]d".
  s.insert(to, e.caret() == to ? "|]" : "]");
  s.insert(from, e.caret() == from ? "[|" : "[");
  return s;
}

TEST(TextEditorTest, TypingKeepsWhatTheValidationLets) {
  struct Case {
    V validation;
    std::vector<std::string> typed;
    std::string text;
  };
  // Validation drops single characters, not the whole insert: "2-3" after "-1" adds only 23. An
  // escape sequence typed into an integer loses all three of its characters. A name loses leading
  // and doubled spaces and gets a capital at the start of each word, but not after an apostrophe;
  // accented letters count as letters there, though not as alphanumeric.
  const std::vector<Case> cases = {
      {V::None, {"Hi, ", "you!"}, "Hi, you!"},
      {V::Integer, {"-1", "2-3", "a4.5"}, "-12345"},
      {V::Integer, {"5", "\x1b[D"}, "5"},
      {V::Float, {"-3.1", "4.1", "5"}, "-3.1415"},
      {V::Alphanumeric, {"ab_c d", "\xc3\xa9", "9!"}, "abcd9"},
      {V::Name, {"  mary", "  ann o'neil", "'s"}, "Mary Ann O'neils"},
      {V::Name, {"j", "\xc3\xa9r\xc3\xb4me", " ", " ", "1"}, "J\xc3\xa9r\xc3\xb4me "},
  };
  for (const Case& c : cases) {
    TextEditor e;
    e.validation = c.validation;
    // The pieces go in one after another, so each is judged against the text already there, as the
    // second point in "-3.1" and "4.1" is.
    for (const std::string& t : c.typed) e.Insert(t);
    EXPECT_EQ(e.text(), c.text) << static_cast<int>(c.validation);
  }
}

TEST(TextEditorTest, NothingGoesBeforeASignNorASecondSignOrPoint) {
  TextEditor e;
  e.validation = V::Float;
  e.Insert("-2.5");
  e.SetCaret(0, false);
  EXPECT_FALSE(e.Insert("1"));
  EXPECT_FALSE(e.Insert("-"));
  // Moved to the end so that the point is refused for being the second one, not for standing
  // before the sign.
  e.MoveEnd(false);
  EXPECT_FALSE(e.Insert("."));
  EXPECT_EQ(Show(e), "-2.5|");
}

TEST(TextEditorTest, TheLimitCountsCharactersAndCutsWhatIsPasted) {
  TextEditor e;
  e.characterLimit = 5;
  e.Insert("h\xc3\xa9llo world");
  EXPECT_EQ(e.text(), "h\xc3\xa9llo") << "five characters, six bytes";
  EXPECT_FALSE(e.Insert("!"));
  e.SetCaret(1, false);
  // Byte 1 is where the two-byte "é" starts, so one step right selects both of its bytes.
  // Replacing it leaves four characters under the limit of five: of "ey" only the "e" goes in, and
  // Insert still returns true because the text changed.
  e.MoveRight(false, true);
  EXPECT_TRUE(e.Insert("ey"));
  EXPECT_EQ(Show(e), "he|llo") << "the selection makes room, and only one fits";
  // A megabyte pasted reads as far as the limit lets it.
  e.SelectAll();
  // The selection covers all five characters, so the whole limit is free again for the paste.
  e.Insert(std::string(1 << 20, 'x'));
  EXPECT_EQ(e.text(), "xxxxx");
}

TEST(TextEditorTest, MalformedTextAndControlCharactersComeInClean) {
  struct Case {
    std::string typed;
    bool multiLine;
    std::string text;
  };
  // U+FFFD in UTF-8, which stands in for each malformed part.
  const std::string fffd = "\xef\xbf\xbd";
  // "\r\n" is one line break, not two, and a lone "\r" is one as well; without multiLine each
  // break turns into a space. Tab, DEL and other control characters vanish without a replacement.
  // Literals are split, as in "\xff" "b", because a hex escape would otherwise take the "b" as
  // another digit.
  const std::vector<Case> cases = {
      {"a\xff" "b", false, "a" + fffd + "b"},
      {"\xe2\x82" "x", false, fffd + "x"},          // a cut sequence is one
      {"\xed\xa0\x80", false, fffd + fffd + fffd},  // a surrogate is no character
      {"\xc0\xaf", false, fffd + fffd},             // nor an overlong form
      {"\xf0\x9f\x98\x80", false, "\xf0\x9f\x98\x80"},
      {"one\r\ntwo\rthree\n", true, "one\ntwo\nthree\n"},
      {"one\r\ntwo\n", false, "one two "},
      {"tab\there\x7f\x01", false, "tabhere"},
  };
  for (const Case& c : cases) {
    TextEditor e;
    e.multiLine = c.multiLine;
    e.Insert(c.typed);
    EXPECT_EQ(e.text(), c.text) << c.typed;
    // Tries every byte offset, the end included. Bytes of the form 10xxxxxx continue a character,
    // so a caret set on one has to come to rest elsewhere.
    for (std::size_t i = 0; i <= e.text().size(); ++i) {
      e.SetCaret(i, false);
      const std::size_t at = e.caret();
      EXPECT_TRUE(at == e.text().size() || (static_cast<unsigned char>(e.text()[at]) & 0xC0) != 0x80)
          << "a caret inside a character of " << c.typed;
    }
  }
}

TEST(TextEditorTest, CaretMovesBySelectingAndByWords) {
  struct Step {
    const char* what;
    void (*act)(TextEditor&);
    std::string shown;
  };
  // Each step starts from the state the one before it left, so adding, dropping or moving one
  // changes what the later ones must show. Going left by words stops at a word's start and going
  // right at its end, which is why the first selection ends before the comma. Byte 15 is the "ø"
  // of "rød", whose word spans bytes 14 to 18.
  const std::vector<Step> steps = {
      {"end", [](TextEditor& e) { e.MoveEnd(false); }, "sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8" "d|"},
      {"a character left", [](TextEditor& e) { e.MoveLeft(false, false); },
       "sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8|d"},
      {"a character over two bytes", [](TextEditor& e) { e.MoveLeft(false, false); },
       "sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr|\xc3\xb8" "d"},
      {"a word left", [](TextEditor& e) { e.MoveLeft(true, false); },
       "sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d |gr\xc3\xb8" "d"},
      {"over the comma and a word", [](TextEditor& e) { e.MoveLeft(true, false); e.MoveLeft(true, false); },
       "|sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8" "d"},
      {"a word right, selecting", [](TextEditor& e) { e.MoveRight(true, true); },
       "[sm\xc3\xb8rrebr\xc3\xb8" "d|], r\xc3\xb8" "d gr\xc3\xb8" "d"},
      {"and one more", [](TextEditor& e) { e.MoveRight(true, true); },
       "[sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d|] gr\xc3\xb8" "d"},
      {"left collapses to the start", [](TextEditor& e) { e.MoveLeft(false, false); },
       "|sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8" "d"},
      {"end, selecting", [](TextEditor& e) { e.MoveEnd(true); },
       "[sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8" "d|]"},
      {"a word around a byte", [](TextEditor& e) { e.SelectWordAt(15); },
       "sm\xc3\xb8rrebr\xc3\xb8" "d, [r\xc3\xb8" "d|] gr\xc3\xb8" "d"},
      {"what the selection holds is cut", [](TextEditor& e) { EXPECT_EQ(e.Cut(), "r\xc3\xb8" "d"); },
       "sm\xc3\xb8rrebr\xc3\xb8" "d, | gr\xc3\xb8" "d"},
      {"a word back", [](TextEditor& e) { e.DeleteBackward(true); }, "| gr\xc3\xb8" "d"},
      {"a word forward", [](TextEditor& e) { e.DeleteForward(true); }, "|"},
  };
  TextEditor e;
  e.Insert("sm\xc3\xb8rrebr\xc3\xb8" "d, r\xc3\xb8" "d gr\xc3\xb8" "d");
  // Inserting leaves the caret at the end; from the start, the first step has somewhere to go.
  e.MoveHome(false);
  for (const Step& s : steps) {
    s.act(e);
    EXPECT_EQ(Show(e), s.shown) << s.what;
  }
}

TEST(TextEditorTest, HomeAndEndGoToTheCaretsLineInAMultiLineText) {
  TextEditor e;
  e.multiLine = true;
  e.Insert("first\nsecond\nthird");
  // "first" and its line break take six bytes, so 9 is in the middle of "second", away from both
  // ends of the line.
  e.SetCaret(9, false);
  e.MoveHome(false);
  EXPECT_EQ(Show(e), "first\n|second\nthird");
  e.MoveEnd(true);
  EXPECT_EQ(Show(e), "first\n[second|]\nthird");
  // The first move only drops the selection, leaving the caret at its end, byte 12; the second
  // crosses the line break to 13.
  e.MoveRight(false, false);
  e.MoveRight(false, false);
  EXPECT_EQ(Show(e), "first\nsecond\n|third");
  e.DeleteBackward(false);
  EXPECT_EQ(Show(e), "first\nsecond|third") << "the line break goes like a character";
  TextEditor single;
  single.Insert("one two");
  single.SetCaret(3, false);
  single.MoveHome(false);
  EXPECT_EQ(single.caret(), 0u);
}

TEST(TextEditorTest, SettingTheTextSaysWhetherItChanged) {
  TextEditor e;
  e.validation = V::Integer;
  EXPECT_TRUE(e.SetText("12a3"));
  EXPECT_EQ(Show(e), "123|");
  EXPECT_FALSE(e.SetText("123"));
  // The result tells whether the stored text differs, compared after validation: "1x23" becomes
  // "123", which is already there.
  EXPECT_FALSE(e.SetText("1x23")) << "validated, it is the same";
  EXPECT_TRUE(e.SetText(""));
  // With nothing before or after the caret, deleting reports no change.
  EXPECT_FALSE(e.DeleteBackward(false));
  EXPECT_FALSE(e.DeleteForward(false));
}

}  // namespace
