/*
 * Translates SDL events one at a time into engine input events, dropping those with no
 * counterpart. Two pieces of state last between calls: the window size, which scales positions,
 * and the map from SDL's finger ids to small numbers. Both depend on seeing the whole event stream
 * in order, since resize events update the first and finger-down and finger-up events the second.
 * Mouse and touch positions pass through the same conversion, so they agree on screen.
 */
#include "engine/platform/sdl/InputSdl.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/input/TouchScreenKeyboard.h"

namespace engine {

void SdlInputTranslator::SetWindowSize(int width, int height) {
  windowWidth_ = width;
  windowHeight_ = height;
}

// SDL key codes ignore Shift, so a letter arrives in lower case either way. Punctuation ends as
// None and makes no key event; what it types still arrives as SDL_TEXTINPUT.
KeyCode SdlInputTranslator::KeyOf(SDL_Keycode key) {
  // Printable keys and the control keys below 128 share their ASCII numbers.
  if ((key >= SDLK_a && key <= SDLK_z) || (key >= SDLK_0 && key <= SDLK_9)) return static_cast<KeyCode>(key);
  // SDL numbers F1 to F12 consecutively, so F3 is F1 plus 2.
  if (key >= SDLK_F1 && key <= SDLK_F12) return KeyOffset(KeyCode::F1, key - SDLK_F1);
  switch (key) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back key
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    default: return KeyCode::None;
  }
}

// Scales from window to screen units and flips y, as SDL counts from the top. With an 800x600
// window and a 1600x1200 screen, (200, 150) becomes (400, 900).
Vector3 SdlInputTranslator::FromWindow(float x, float y) const {
  // Until the window has told its size, it is taken to be the screen's.
  float w = windowWidth_ > 0 ? static_cast<float>(windowWidth_) : static_cast<float>(Screen::width());
  float h = windowHeight_ > 0 ? static_cast<float>(windowHeight_) : static_cast<float>(Screen::height());
  return {x * Screen::width() / w, (h - y) * Screen::height() / h, 0};
}

Vector3 SdlInputTranslator::FromWindowFraction(float x, float y) const {
  // These fallbacks must match those in FromWindow, which divides by the same sizes again. In an
  // 800x600 window the fraction (0.25, 0.25) becomes (200, 150) before the conversion.
  float w = windowWidth_ > 0 ? static_cast<float>(windowWidth_) : static_cast<float>(Screen::width());
  float h = windowHeight_ > 0 ? static_cast<float>(windowHeight_) : static_cast<float>(Screen::height());
  return FromWindow(x * w, y * h);
}

// A known finger keeps its number. With 0 and 1 held, lifting 0 gives the next new touch 0 again.
// Only a finger-down adds an entry; any other event of an unknown finger answers -1.
int SdlInputTranslator::FingerOf(SDL_FingerID finger, bool down) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!down) return -1;
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
  fingers_[finger] = id;
  return id;
}

std::optional<InputEvent> SdlInputTranslator::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode key = KeyOf(event.key.keysym.sym);
      if (key == KeyCode::None) return std::nullopt;
      // SDL marks a held key's further key-downs as repeats; they become KeyRepeat, so that they
      // do not look like new presses.
      if (event.key.repeat) return event.type == SDL_KEYDOWN ? std::optional(InputEvent::KeyRepeat(key)) : std::nullopt;
      return InputEvent::Key(key, event.type == SDL_KEYDOWN);
    }
    case SDL_TEXTINPUT:
      return TouchScreenKeyboard::isSupported() ? InputEvent::KeyboardText(event.text.text)
                                                : InputEvent::Text(event.text.text);
    case SDL_TEXTEDITING: return InputEvent::Composition(event.edit.text);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;  // the touch itself comes too
      // SDL numbers the buttons left 1, middle 2, right 3; the engine gets left 0, right 1, middle
      // 2. Other buttons are dropped.
      int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                   : event.button.button == SDL_BUTTON_RIGHT ? 1
                   : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                              : -1;
      if (button < 0) return std::nullopt;
      return InputEvent::MouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                                     FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
    }
    case SDL_MOUSEMOTION:
      // Motion that SDL makes up from a touch is dropped as well, or one finger would move both
      // the mouse and a touch.
      if (event.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
      return InputEvent::MouseMove(FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      int id = FingerOf(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) return std::nullopt;  // a finger that never came down here
      // The number is freed for the next touch, while the local id still labels this TouchUp.
      if (event.type == SDL_FINGERUP) fingers_.erase(event.tfinger.fingerId);
      Vector3 at = FromWindowFraction(event.tfinger.x, event.tfinger.y);
      auto type = event.type == SDL_FINGERDOWN   ? InputEvent::Type::TouchDown
                  : event.type == SDL_FINGERUP   ? InputEvent::Type::TouchUp
                                                 : InputEvent::Type::TouchMove;
      return InputEvent::TouchEvent(type, id, at);
    }
    case SDL_WINDOWEVENT:
      // SDL sends SIZE_CHANGED for resizes by the user and by SDL_SetWindowSize alike, while
      // RESIZED leaves out the latter.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(event.window.data1, event.window.data2);
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace engine
