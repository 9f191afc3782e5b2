// Text fields driven as a player drives them, frame by frame: clicks and
// drags, typed text, keys and their repeats, the clipboard, an input
// method's composition, and a recorded run replayed into a field. The
// "blocks" font makes every place a known number: a lower-case letter is 6
// wide, a space 4, a line 10 high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "engine/input/InputRecording.h"
#include "engine/input/TouchScreenKeyboard.h"
#include "engine/platform/Clipboard.h"
#include "startup/Bindings.h"
#include "uikit/ControlsFixture.h"
#include "uikit/TextFixtures.h"

namespace {

using engine::Input;
using engine::InputEvent;
using engine::KeyCode;
using uikit::UIInput;

// Counts on from KeyCode::A, so it needs a lower-case letter from 'a' to 'z': 'c' is two keys past
// A. The tests use it for the letters of shortcuts.
constexpr KeyCode Letter(char c) { return engine::KeyOffset(KeyCode::A, c - 'a'); }

// Holds one field 200 wide at the UI's origin, so Click(0, 0) selects it. Its three callbacks
// write to one log, which lets a test check the order of selecting, changing and submitting as
// well as the texts.
class InputFieldTest : public controls_test::ControlsFixture {
 protected:
  // The callbacks are in place before the one frame run here.
  // ARecordedRunTypesIntoTheFieldWhenReplayed counts on that single frame: its first label is
  // taken in frame 2.
  InputFieldTest() {
    font = text_test::Blocks();
    field = controls_test::Field(panel->gameObject(), atlas, font, "name", {}, 200);
    field->onChange = [this](const std::string& text) { told.push_back("change " + text); };
    field->onSubmit = [this](const std::string& text) { told.push_back("submit " + text); };
    field->onSelect = [this](bool on) { told.push_back(on ? "select" : "deselect"); };
    Frame();
  }
  // The engine goes after the fixture's members: a field let go of at its end tells no one.
  ~InputFieldTest() override { field->onChange = field->onSubmit = nullptr, field->onSelect = nullptr; }

  // Where the caret before byte `index` of `text` stands, in UI units: the
  // label begins at -95, a letter is 6 wide and a space 4.
  static float At(const std::string& text, int index) {
    // Adds up the widths of the bytes before the index: for "one two three" and 5 that is four
    // letters and a space, 28, so the caret stands at -67. A byte counts as a character here, so
    // the text has to be ASCII.
    float x = -95;
    for (int i = 0; i < index; ++i) x += text[i] == ' ' ? 4 : 6;
    return x;
  }
  // Clicks far enough apart to be no double click.
  void SingleClick(float x, float y) {
    Frames(10);
    Click(x, y);
  }
  // The whole string goes in as one event, so the field reports one change for it however long it
  // is. The frame makes the field take it before the caller looks.
  void Type(const std::string& text) {
    Input::Inject(InputEvent::Text(text));
    Frame();
  }
  // A key pressed and released in one frame, with the modifiers held around it.
  void Press(KeyCode key, bool shift = false, bool control = false) {
    // The modifiers go down before the key and come up after it, all within one frame. The order
    // of the events matters: by the end of the frame nothing is held any more.
    if (shift) Input::Inject(InputEvent::Key(KeyCode::LeftShift, true));
    if (control) Input::Inject(InputEvent::Key(KeyCode::LeftControl, true));
    Input::Inject(InputEvent::Key(key, true));
    Input::Inject(InputEvent::Key(key, false));
    if (control) Input::Inject(InputEvent::Key(KeyCode::LeftControl, false));
    if (shift) Input::Inject(InputEvent::Key(KeyCode::LeftShift, false));
    Frame();
  }
  // The text with the caret as '|' and the selection in brackets.
  std::string Shown() const {
    // Positions are byte indices into the value, so the marks can be inserted straight into a copy
    // of it.
    std::string s = field->value();
    const auto from = static_cast<std::size_t>(field->selectionStart()), to = static_cast<std::size_t>(field->selectionEnd());
    if (from == to) return s.insert(from, "|");
    // The later mark goes in first, because inserting at the start would shift the end. With
    // "world" selected from 5 back to 0, "]" goes in at 5 and then "[|" at 0, which gives
    // "[|world]".
    s.insert(to, static_cast<std::size_t>(field->caretPosition()) == to ? "|]" : "]");
    return s.insert(from, static_cast<std::size_t>(field->caretPosition()) == from ? "[|" : "[");
  }
  uikit::UILabel* label() const { return field->label.get(); }
  // Looks the caret up by name below the label at each call and uses it unchecked, so the child
  // must exist by then.
  const uikit::UIInputCaret* caret() const {
    return label()->transform().Find("caret")->gameObject()->GetComponent<uikit::UIInputCaret>();
  }
  // Swapping leaves the log empty, so a call returns what was told since the call before. Some
  // tests call it just to drop earlier entries.
  std::vector<std::string> Told() {
    std::vector<std::string> taken;
    taken.swap(told);
    return taken;
  }

  std::shared_ptr<uikit::BitmapFont> font;
  UIInput* field = nullptr;
  // One entry a callback, in the order they came, with the text the callback was given.
  std::vector<std::string> told;
};

TEST_F(InputFieldTest, AClickTakesTheKeyboardAndTypingAndKeysEdit) {
  EXPECT_FALSE(field->isSelected());
  Type("ignored");
  EXPECT_EQ(field->value(), "") << "not selected: it takes no keys";
  Click(0, 0);
  EXPECT_TRUE(field->isSelected());
  Type("hello ");
  Type("world");
  struct Step {
    const char* what;
    KeyCode key;
    bool shift, control;
    std::string shown;
  };
  // Each step starts from what the step before left, so the rows can't be reordered. The first one
  // starts from "hello world|". With Control the arrow and Backspace go to the start of the word:
  // from "hello worl|d" the caret lands before the "w".
  const std::vector<Step> steps = {
      {"left", KeyCode::LeftArrow, false, false, "hello worl|d"},
      {"a word left", KeyCode::LeftArrow, false, true, "hello |world"},
      {"backspace", KeyCode::Backspace, false, false, "hello|world"},
      {"a word back", KeyCode::Backspace, false, true, "|world"},
      {"end", KeyCode::End, false, false, "world|"},
      {"select a word back", KeyCode::LeftArrow, true, true, "[|world]"},
      {"delete the selection", KeyCode::Delete, false, false, "|"},
  };
  for (const Step& s : steps) {
    Press(s.key, s.shift, s.control);
    EXPECT_EQ(Shown(), s.shown) << s.what;
  }
  // Moving the caret and selecting report nothing: of the seven steps the three that remove text
  // appear here, after the two typed texts.
  EXPECT_EQ(Told(), (std::vector<std::string>{"select", "change hello ", "change hello world",
                                              "change helloworld", "change world", "change "}))
      << "each text typed is a change, each edit one";
}

TEST_F(InputFieldTest, TheCaretGoesWhereThePointerPutsItAndADragSelects) {
  const std::string text = "one two three";
  Click(0, 0);
  Type(text);
  // One unit right of the place before "w" is still nearer to it than to the next place, 6 units
  // on, so the caret goes to byte 5.
  SingleClick(At(text, 5) + 1, 0);
  EXPECT_EQ(Shown(), "one t|wo three");
  // Keeps the coming press from counting as the second half of a double click with the click
  // above.
  Frames(10);
  // Both ends are a little off a caret place, to show that the nearest one is taken: -84 goes to
  // byte 2 at -83, and -43 to byte 9 at -45.
  MouseButton(true, At(text, 2) - 1, 0);
  MouseTo(At(text, 5), 2);
  MouseTo(At(text, 9) + 2, 2);
  MouseButton(false, At(text, 9) + 2, 2);
  EXPECT_EQ(Shown(), "on[e two t|]hree") << "dragged from 2 to 9";
  // The second click follows without the ten-frame wait, and so selects the word round byte 11,
  // which is bytes 8 to 13.
  SingleClick(At(text, 11), 0);
  Click(At(text, 11), 0);  // a double click
  EXPECT_EQ(Shown(), "one two [three|]");
  // Shift is held through the ten frames of waiting too. The anchor is byte 8, where the
  // double-clicked word began, so a press at byte 1 selects 1 to 8 with the caret at the front.
  Input::Inject(InputEvent::Key(KeyCode::LeftShift, true));
  SingleClick(At(text, 1), 0);
  Input::Inject(InputEvent::Key(KeyCode::LeftShift, false));
  EXPECT_EQ(Shown(), "o[|ne two ]three") << "a press with Shift extends the selection from its anchor";
  // Where the caret is drawn: the label's space, from its left edge.
  SingleClick(At(text, 3), 0);
  ASSERT_EQ(caret()->boxes().size(), 1u);
  // Three letters of 6 put the caret at 18. It is 2 wide and as high as the line, 10, half above
  // the label's middle and half below.
  EXPECT_EQ(caret()->boxes()[0].min, (engine::Vector2{18, -5}));
  EXPECT_EQ(caret()->boxes()[0].max, (engine::Vector2{20, 5}));
}

TEST_F(InputFieldTest, CopyCutAndPasteGoThroughTheClipboard) {
  Click(0, 0);
  Type("copy me");
  Press(KeyCode::A, false, true);
  Press(Letter('c'), false, true);
  EXPECT_EQ(engine::Clipboard::Current().GetText(), "copy me");
  // End drops the selection of the whole text first; then Shift and Control with the arrow select
  // just the last word.
  Press(KeyCode::End);
  Press(KeyCode::LeftArrow, true, true);
  Press(Letter('x'), false, true);
  EXPECT_EQ(engine::Clipboard::Current().GetText(), "me") << "the word selected back from the end";
  EXPECT_EQ(Shown(), "copy |");
  Press(KeyCode::Home);
  Press(Letter('v'), false, true);
  EXPECT_EQ(Shown(), "me|copy ");
  // Pasted text is read like typed text: here a long run of malformed bytes and text.
  field->SetCharacterLimit(12);
  // The value is "mecopy ", 7 characters, with the caret after "me". Five more fit under the limit
  // of 12, so five replacement characters go in there and the rest of the paste is dropped.
  engine::Clipboard::Current().SetText(std::string(1 << 20, '\xff'));
  Press(Letter('v'), false, true);
  EXPECT_EQ(uikit::TextEditor::CharacterCount(field->value()), 12u) << "a megabyte pasted stops at the limit";
  EXPECT_EQ(field->value().substr(0, 5), "me\xef\xbf\xbd") << "each malformed byte one U+FFFD";
  // A replacement character is three bytes long, and one Backspace has to take the three together
  // or the value would end up malformed.
  Press(KeyCode::Backspace);
  EXPECT_EQ(uikit::TextEditor::CharacterCount(field->value()), 11u) << "a whole character goes";
}

TEST_F(InputFieldTest, APasswordShowsStarsAndIsNeverCopied) {
  field->label.get()->SetFont(text_test::DejaVu());  // which has a star
  field->SetPassword(true);
  Click(0, 0);
  // Six characters in seven bytes, since the accented one takes two. That tells a count of
  // characters from a count of bytes.
  Type("s\xc3\xa9same");
  EXPECT_EQ(label()->text(), "******") << "a star a character, not a byte";
  engine::Clipboard::Current().SetText("before");
  Press(KeyCode::A, false, true);
  Press(Letter('c'), false, true);
  // Cut must leave the value alone as well as the clipboard: removing text that was not copied
  // would lose it.
  Press(Letter('x'), false, true);
  EXPECT_EQ(engine::Clipboard::Current().GetText(), "before");
  EXPECT_EQ(field->value(), "s\xc3\xa9same");
  // The width of a star comes from the layout, as this font has not the round numbers of "blocks".
  // Index 2 in the stars is the second character's end, and in the value that is byte 3: one byte
  // and then two.
  const float star = uikit::TextPrinter::CaretAt(label()->layout(), 2).x;
  SingleClick(-95 + star, 0);
  EXPECT_EQ(field->caretPosition(), 3) << "two stars in: after the two-byte character";
}

TEST_F(InputFieldTest, ALongLineScrollsToKeepTheCaretInSight) {
  // 190 units show 31 letters (the caret takes 2 of them).
  Click(0, 0);
  // 52 letters, with room for 31: 31 x 6 + 2 is 188, and one more letter would pass 190. With the
  // caret at the end the last 31 show, which are 5 of "a" and 26 of "b".
  Type(std::string(26, 'a') + std::string(26, 'b'));
  EXPECT_EQ(label()->text(), std::string(5, 'a') + std::string(26, 'b')) << "its end";
  Press(KeyCode::Home);
  EXPECT_EQ(label()->text().substr(0, 26), std::string(26, 'a')) << "its start";
  ASSERT_EQ(label()->layout().lines.size(), 1u);
  EXPECT_EQ(label()->layout().lines[0].textEnd, 31) << "as much as fits";
  Press(KeyCode::End);
  // 52 - 22 leaves 30 letters, which fit whole. The field must then scroll back instead of staying
  // at the place it had scrolled to.
  for (int i = 0; i < 22; ++i) Press(KeyCode::Backspace);
  EXPECT_EQ(label()->text(), std::string(26, 'a') + std::string(4, 'b')) << "shorter, it shows from the start again";
}

TEST_F(InputFieldTest, AMultiLineFieldBreaksLinesAndScrollsDown) {
  // Three lines of 10; Return breaks a line, Ctrl+Return submits.
  auto* notes = controls_test::Field(panel->gameObject(), atlas, font, "notes", {0, 100, 0}, 200, 10, 3);
  notes->onSubmit = [this](const std::string& text) { told.push_back("submit " + text); };
  Frame();
  Click(0, 100);
  for (const char* line : {"one", "two", "three", "four"}) {
    // Return goes before each line but the first, so the value has three breaks and no empty line
    // at either end.
    if (std::string(line) != "one") Press(KeyCode::Return);
    Input::Inject(InputEvent::Text(line));
    Frame();
  }
  EXPECT_EQ(notes->value(), "one\ntwo\nthree\nfour");
  EXPECT_EQ(notes->label.get()->text(), "two\nthree\nfour") << "the caret's line in sight";
  // The caret starts after "four", at x = 24. In "three" that is after four letters; "two" is 18
  // wide, so there the caret stops at the line's end, byte 4 + 3 = 7.
  Press(KeyCode::UpArrow);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(notes->caretPosition(), 7) << "two lines up, at the same x, as far as the line goes: after 'two'";
  // The first press reaches the top line, and the second has no line above to go to.
  Press(KeyCode::UpArrow);
  Press(KeyCode::UpArrow);
  EXPECT_EQ(notes->label.get()->text().substr(0, 4), "one\n") << "scrolled up again";
  // Drops what was told so far, so that the next check sees what Control and Return cause and
  // nothing else.
  Told();
  Press(KeyCode::Return, false, true);
  EXPECT_EQ(Told(), std::vector<std::string>{"submit one\ntwo\nthree\nfour"});
}

TEST_F(InputFieldTest, ACompositionShowsAtTheCaretUnderlinedUntilItIsTyped) {
  Click(0, 0);
  Type("ab");
  Press(KeyCode::LeftArrow);
  // The composed text is shown between "a" and "b" in the label, while the value stays as it was
  // until a text event arrives.
  Input::Inject(InputEvent::Composition("xy"));
  Frame();
  EXPECT_EQ(label()->text(), "axyb");
  EXPECT_EQ(field->value(), "ab") << "not typed yet";
  Frame(0.6);  // the caret blinks off: the underline stays
  ASSERT_EQ(caret()->boxes().size(), 1u);
  // The underline starts after "a", at 6, and runs under the two composed letters to 18. It is 1
  // high, at the bottom of the line.
  EXPECT_EQ(caret()->boxes()[0].min, (engine::Vector2{6, -5}));
  EXPECT_EQ(caret()->boxes()[0].max, (engine::Vector2{18, -4}));
  Press(KeyCode::Backspace);
  EXPECT_EQ(field->value(), "ab") << "while composing, the keys are the input method's";
  // The typed text takes the composition's place: "xy" goes from the label, and one character of
  // three bytes enters the value at the caret.
  Input::Inject(InputEvent::Text("\xe5\xad\x97"));
  Frame();
  EXPECT_EQ(Shown(), "a\xe5\xad\x97|b");
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(label()->text(), "a\xe5\xad\x97" "b");
}

TEST_F(InputFieldTest, FocusBlursAndTheDefaultText) {
  field->SetDefaultText("your name");
  Frame();
  EXPECT_EQ(label()->text(), "your name") << "empty and not selected";
  // Selecting from code is told like a click: it is the first "select" in the log below.
  field->SetIsSelected(true);
  Frame();
  EXPECT_EQ(label()->text(), "");
  Type("ann");
  // Together the two keys give one "submit" and one "deselect". The text stays, as no change is
  // told for them.
  Press(KeyCode::Return);
  Press(KeyCode::Escape);
  EXPECT_FALSE(field->isSelected());
  Click(0, 0);
  Click(0, 200);  // elsewhere
  EXPECT_FALSE(field->isSelected());
  EXPECT_TRUE(caret()->boxes().empty()) << "no caret without the keyboard";
  // Setting the value from code calls onChange too, which is the last entry of the log. The field
  // is not selected and now empty, so the default text comes back.
  field->SetValue("");
  Frame();
  EXPECT_EQ(label()->text(), "your name");
  EXPECT_EQ(Told(), (std::vector<std::string>{"select", "change ann", "submit ann",
                                              "deselect", "select", "deselect", "change "}));
}

TEST_F(InputFieldTest, TheCaretBlinksAndEachEditLightsItAgain) {
  Click(0, 0);
  std::vector<std::size_t> lit;
  // Counted from the click, the frames end at about 0.25, 0.55 and 1.05 seconds. The caret is lit
  // for half a second and then dark for half a second, which gives on, off, on.
  for (double dt : {0.25, 0.3, 0.5}) {
    Frame(dt);
    lit.push_back(caret()->boxes().size());
  }
  Type("a");
  lit.push_back(caret()->boxes().size());
  EXPECT_EQ(lit, (std::vector<std::size_t>{1, 0, 1, 1}));
}

TEST_F(InputFieldTest, AFieldReadFromATemplateKeepsItsRulesForItsText) {
  // The template names its components by type, so the classes have to be registered before it is
  // read.
  Holmfast::RegisterHostClasses();
  auto authored = engine::ReadObjectTemplate(R"({"name": "age", "layer": 5, "position": [0, -100, 0], "components": [
      {"type": "UISprite", "fields": {"width": 100, "height": 20}}, {"type": "UICollider"},
      {"type": "UIInput", "fields": {"label": {"object": "label", "type": "UILabel"}, "validation": 1,
                                     "characterLimit": 3, "value": "12a34"}}],
    "children": [{"name": "label", "layer": 5, "components": [{"type": "UILabel", "fields": {"width": 90, "height": 10}}]}]})",
                                               {});
  // The template's position puts this field at y = -100, clear of the fixture's own field at the
  // origin, so a click there reaches this one.
  engine::GameObject* copy = engine::GameObject::Instantiate(*authored, &panel->transform());
  auto* age = copy->GetComponent<UIInput>();
  age->label.get()->SetFont(font);
  Frame();
  // The stored value goes through the same rules as typed text: the "a" is refused, and of "1234"
  // the first three characters are kept.
  EXPECT_EQ(age->value(), "123");
  EXPECT_EQ(age->label.get()->text(), "123");
  Click(0, -100);
  // A digit passes the validation, so what refuses it is the limit of 3.
  Type("9");
  EXPECT_EQ(age->value(), "123") << "full";
}

TEST_F(InputFieldTest, ARecordedRunTypesIntoTheFieldWhenReplayed) {
  // Frames from the fixture's first: a click on the field, typing with a
  // repeated Backspace, a composition, then Ctrl+A and Backspace.
  const std::string recording =
      "# Holmfast input recording\n"
      "3 key-down 323 640 360\n4 key-up 323 640 360\n"
      "5 text hallo\n6 key-down 8\n7 key-repeat 8\n7 key-repeat 8\n8 key-up 8\n"
      "9 text p%20there\n10 composition !?\n11 composition\n"
      "12 key-down 306\n12 key-down 97\n12 key-up 97\n12 key-up 306\n"
      "13 key-down 8\n13 key-up 8\n13 text ok\n";
  std::string error;
  auto replay = engine::InputReplay::Parse(recording, "typing.rec", error);
  ASSERT_TRUE(replay) << error;
  std::vector<std::string> labels;
  // frameCount() is the last frame run, so the next one is one higher. Its events have to be
  // injected before Frame() runs it. From frame 2 to 13 that makes the twelve labels below.
  for (std::int64_t frame = engine->frameCount() + 1; frame <= 13; frame = engine->frameCount() + 1) {
    for (const auto& recorded : replay->EventsOf(frame)) Input::Inject(recorded.event);
    Frame();
    labels.push_back(label()->text());
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"", "", "", "hallo", "hall", "ha", "ha", "hap there", "hap there!?",
                                              "hap there", "hap there", "ok"}));
  EXPECT_EQ(field->value(), "ok");
}

TEST_F(InputFieldTest, OnAPhoneTheOnScreenKeyboardOpensWithTheFieldAndReplaysTypeThroughIt) {
  namespace RuntimePlatform = engine::RuntimePlatform;
  // Frames from each case's start: text on the keyboard before the field
  // has it, a click on the field and a name typed, Return, typing while it
  // is closed, a click on the field again, more typing, a click elsewhere.
  const std::string recording =
      "3 keyboard early\n4 key-down 323 640 360\n5 key-up 323 640 360\n6 keyboard ann\n"
      "7 key-down 13\n7 key-up 13\n8 keyboard lost\n"
      "20 key-down 323 640 360\n21 key-up 323 640 360\n22 keyboard e\n"
      "40 key-down 323 640 560\n41 key-up 323 640 560\n42 keyboard gone\n";
  struct Case {
    int platform;
    std::vector<std::string> heard;
    std::string value;
  };
  // The same recording runs on each platform. On the desktop one the clicks still select the
  // field, but no keyboard opens, so its text goes nowhere.
  const std::vector<Case> cases{
      {RuntimePlatform::Android, {"open", "close", "open", "close"}, "anne"},
      {RuntimePlatform::IPhonePlayer, {"open", "close", "open", "close"}, "anne"},
      {RuntimePlatform::WindowsPlayer, {}, ""},  // no keyboard on the screen to type with
  };
  for (const Case& c : cases) {
    engine::Application::SetPlatform(c.platform);
    // The field is shared by the cases: without this the second phone would start from "anne".
    // Told() then drops the entries this and the case before made.
    field->SetValue("");
    Told();
    std::vector<std::string> heard;
    // The callback holds a reference to this round's `heard`, so it is taken off again at the end
    // of the round, before that vector goes.
    engine::TouchScreenKeyboard::onVisibilityChanged() = [&](bool open) { heard.push_back(open ? "open" : "close"); };
    std::vector<bool> visible;
    Replay(recording, 42, [&](std::int64_t frame) {
      // Looks after the click, after Return, after the second click and after the click elsewhere:
      // on a phone open, closed, open, closed.
      if (frame == 6 || frame == 8 || frame == 22 || frame == 42) visible.push_back(engine::TouchScreenKeyboard::visible());
    });
    const bool phone = c.platform != RuntimePlatform::WindowsPlayer;
    EXPECT_EQ(heard, c.heard) << c.platform;
    EXPECT_EQ(visible, (std::vector<bool>{phone, false, phone, false})) << c.platform;
    EXPECT_EQ(field->value(), c.value) << c.platform;
    EXPECT_FALSE(field->isSelected()) << c.platform;
    engine::TouchScreenKeyboard::onVisibilityChanged() = nullptr;
  }
}

TEST_F(InputFieldTest, TheWindowIsToldWhereTheCaretStandsWhileTheFieldHasTheKeyboard) {
  EXPECT_EQ(Input::textInputRect(), engine::Rect{}) << "no field has it";
  Click(0, 0);
  std::vector<engine::Rect> places;
  // The second text adds to the first, so the caret stands after "ab" and then after "abc", and
  // the rectangle must move with it.
  for (const char* typed : {"ab", "c"}) {
    Type(typed);
    places.push_back(Input::textInputRect());
  }
  // The UI's origin is the screen's centre, (640, 360); the caret is 2 wide.
  ASSERT_EQ(caret()->boxes().size(), 1u);
  const engine::Vector2 min = caret()->boxes()[0].min;
  const float height = caret()->boxes()[0].max.y - min.y;
  // One UI unit is one screen pixel here, so the centre is simply added: 640 - 95 + 12 = 557 for
  // the first place, and 6 more for the second.
  EXPECT_EQ(places, (std::vector<engine::Rect>{{640 + At("ab", 2), 360 + min.y, 2, height},
                                               {640 + At("abc", 3), 360 + min.y, 2, height}}));
  Frame(0.6);  // the caret blinks off: it still stands there
  EXPECT_EQ(Input::textInputRect(), places.back());
  Click(0, 200);
  EXPECT_EQ(Input::textInputRect(), engine::Rect{}) << "let go of";
}

}  // namespace
