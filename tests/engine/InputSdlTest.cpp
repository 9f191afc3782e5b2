/*
 * Feeds hand-made SDL events to a translator and checks the engine input event that comes out, or
 * that none does. Small builders fill in the SDL structs, and the fixture sets up a window half
 * the size of the screen, so each expected position shows both the scaling and the turned-over y
 * axis. The translator keeps state between calls, namely the window size and the fingers that are
 * down, so in the later tests the order of the events matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <vector>

#include "engine/core/Application.h"
#include "engine/platform/sdl/InputSdl.h"

using engine::InputEvent;
using engine::KeyCode;
using engine::SdlInputTranslator;
using engine::Vector3;

namespace {

// Value initialization zeroes the fields not set here, so a test depends only on what it passes. A
// repeat other than 0 marks a key held down.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

// x and y are window coordinates, with y counted from the top. The default which stands for a real
// mouse; SDL_TOUCH_MOUSEID marks an event SDL made up from a touch.
SDL_Event ButtonEvent(Uint32 type, Uint8 button, Sint32 x, Sint32 y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

SDL_Event MotionEvent(Sint32 x, Sint32 y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}

// Unlike the mouse builders, x and y are fractions from 0 to 1 and not window coordinates.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Each test gets a new fixture and so a new translator: no finger or window size carries over from
// another test.
class InputSdlTest : public ::testing::Test {
 protected:
  InputSdlTest() {
    // A 400x200 window showing a 800x400 screen: window coordinates double.
    engine::Screen::SetResolution(800, 400, false);
    translator.SetWindowSize(400, 200);
  }
  SdlInputTranslator translator;
};

// The rows share one translator and run in order, so a row must not rely on a fresh state.
TEST_F(InputSdlTest, TranslationTable) {
  using T = InputEvent::Type;
  // An empty type means that the event must be dropped; key and position then go unused.
  struct Row {
    const char* what;
    SDL_Event in;
    std::optional<T> type;  // nothing: no input event
    KeyCode key = KeyCode::None;
    Vector3 position{};
  };
  // Offsets count from the first key of a run: q is 16 letters after a, and F5 is 4 after F1.
  // Motion at 10, 190 gives 10 * 2 = 20 and (200 - 190) * 2 = 20; the finger at 0.25, 0.75 gives
  // 0.25 * 800 = 200 and (1 - 0.75) * 400 = 100.
  const std::vector<Row> rows = {
      {"letter", KeyEvent(SDL_KEYDOWN, SDLK_q), T::KeyDown, engine::KeyOffset(KeyCode::A, 16)},
      {"digit", KeyEvent(SDL_KEYUP, SDLK_7), T::KeyUp, engine::KeyOffset(KeyCode::Alpha0, 7)},
      {"escape", KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), T::KeyDown, KeyCode::Escape},
      {"the phone's back key is Escape", KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK), T::KeyDown, KeyCode::Escape},
      {"left ctrl", KeyEvent(SDL_KEYDOWN, SDLK_LCTRL), T::KeyDown, KeyCode::LeftControl},
      {"F5", KeyEvent(SDL_KEYDOWN, SDLK_F5), T::KeyDown, engine::KeyOffset(KeyCode::F1, 4)},
      {"keypad enter is Return", KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER), T::KeyDown, KeyCode::Return},
      {"arrow", KeyEvent(SDL_KEYUP, SDLK_LEFT), T::KeyUp, KeyCode::LeftArrow},
      {"key repeat", KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE, 1), T::KeyRepeat, KeyCode::Backspace},
      {"a repeat's release", KeyEvent(SDL_KEYUP, SDLK_BACKSPACE, 1), std::nullopt},
      {"home", KeyEvent(SDL_KEYDOWN, SDLK_HOME), T::KeyDown, KeyCode::Home},
      {"end", KeyEvent(SDL_KEYUP, SDLK_END), T::KeyUp, KeyCode::End},
      {"a key the engine does not know", KeyEvent(SDL_KEYDOWN, SDLK_VOLUMEUP), std::nullopt},
      // y turns over: window row 50 of 200 is screen row (200 - 50) * 2.
      {"left button", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50), T::KeyDown, KeyCode::Mouse0,
       {200, 300, 0}},
      {"right button up", ButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, 200), T::KeyUp, KeyCode::Mouse1,
       {0, 0, 0}},
      {"middle button", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 400, 0), T::KeyDown, KeyCode::Mouse2,
       {800, 400, 0}},
      {"side button", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 1), std::nullopt},
      {"button made up from a touch", ButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
       std::nullopt},
      {"motion", MotionEvent(10, 190), T::MouseMove, KeyCode::None, {20, 20, 0}},
      {"motion made up from a touch", MotionEvent(10, 10, SDL_TOUCH_MOUSEID), std::nullopt},
      // Finger positions are fractions of the window.
      {"finger down", FingerEvent(SDL_FINGERDOWN, 7001, 0.25f, 0.75f), T::TouchDown, KeyCode::None, {200, 100, 0}},
      {"quit", [] { SDL_Event e{}; e.type = SDL_QUIT; return e; }(), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::optional<InputEvent> out = translator.Translate(row.in);
    ASSERT_EQ(out.has_value(), row.type.has_value());
    // Both sides are empty here, as the line above has checked, so there is nothing to compare.
    if (!out) continue;
    EXPECT_EQ(out->type, *row.type);
    EXPECT_EQ(out->key, row.key);
    // Key rows keep the default position, which is compared only when the event carries one.
    if (out->hasPosition) {
      EXPECT_EQ(out->position, row.position);
    }
  }
}

// Multi-byte UTF-8 must pass through byte for byte, both as finished text and while it is being
// composed.
TEST_F(InputSdlTest, TypedAndComposedTextComeAsTheyAre) {
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "\xc3\xa9t\xc3\xa9");
  auto text = translator.Translate(typed);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->type, InputEvent::Type::Text);
  EXPECT_EQ(text->text, "\xc3\xa9t\xc3\xa9");
  SDL_Event editing{};
  editing.type = SDL_TEXTEDITING;
  std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "\xe3\x81\x8b");
  // A cursor position other than 0 must not cut the composed text.
  editing.edit.start = 1;
  auto composing = translator.Translate(editing);
  ASSERT_TRUE(composing);
  EXPECT_EQ(composing->type, InputEvent::Type::Composition);
  EXPECT_EQ(composing->text, "\xe3\x81\x8b");
}

// The same SDL event that gives Text in the test above gives KeyboardText here.
TEST_F(InputSdlTest, OnAnEmulatedPhoneTextIsTypedOnItsOnScreenKeyboard) {
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "hi");
  for (int platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
    // Set after the translator was built, so the platform has to be looked up at each translation
    // and not once at the start.
    engine::Application::SetPlatform(platform);
    auto text = translator.Translate(typed);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, InputEvent::Type::KeyboardText) << platform;
    EXPECT_EQ(text->text, "hi");
  }
}

// SDL's finger ids can be large and arbitrary, while the engine's count up from 0.
TEST_F(InputSdlTest, FingersGetTheLowestFreeSmallId) {
  auto finger = [&](Uint32 type, SDL_FingerID id) { return translator.Translate(FingerEvent(type, id, 0.5f, 0.5f)); };
  EXPECT_EQ(finger(SDL_FINGERDOWN, 90001)->fingerId, 0);
  EXPECT_EQ(finger(SDL_FINGERDOWN, 90002)->fingerId, 1);
  EXPECT_EQ(finger(SDL_FINGERMOTION, 90002)->type, InputEvent::Type::TouchMove);
  auto up = finger(SDL_FINGERUP, 90001);
  EXPECT_EQ(up->type, InputEvent::Type::TouchUp);
  // The release still carries the finger's id; the id is free only for the next finger.
  EXPECT_EQ(up->fingerId, 0);
  // 90002 still holds 1, so 0 is the lowest one free.
  EXPECT_EQ(finger(SDL_FINGERDOWN, 90003)->fingerId, 0) << "the freed id is taken again";
  EXPECT_EQ(finger(SDL_FINGERMOTION, 12345), std::nullopt) << "a finger that never came down";
}

TEST_F(InputSdlTest, AResizedWindowChangesTheScale) {
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resized.window.data1 = 800;
  resized.window.data2 = 400;
  // The resize only updates the translator and is no input itself.
  EXPECT_EQ(translator.Translate(resized), std::nullopt);
  // The window is now as large as the screen, so the scale is 1 and y is 400 - 100 = 300. With the
  // old size this would be 200, 200.
  EXPECT_EQ(translator.Translate(MotionEvent(100, 100))->position, (Vector3{100, 300, 0}));
}

}  // namespace
