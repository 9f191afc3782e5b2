#pragma once
// Turns SDL2 window events into input events for Input::Inject. It needs no
// window of its own: the window code feeds it what SDL_PollEvent gives.
#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>
#include <optional>

#include "engine/input/Input.h"

namespace engine {

class SdlInputTranslator {
 public:
  // The window's size in SDL's window coordinates; a window's resize
  // events keep it up to date.
  void SetWindowSize(int width, int height);

  // The input event for `event`, or nothing for events that are no input
  // (mouse events SDL makes up from touches, window events). Key repeats
  // are KeyRepeat events; typed and composed text, Text and Composition.
  // On an emulated phone (TouchScreenKeyboard::isSupported) typed text is
  // typed on the phone's on-screen keyboard: KeyboardText.
  // Positions come out in screen pixels (Screen::width/height), origin at
  // the bottom left.
  std::optional<InputEvent> Translate(const SDL_Event& event);

  // Engine key for an SDL key; None for keys the engine does not know.
  static KeyCode KeyOf(SDL_Keycode key);

 private:
  Vector3 FromWindow(float x, float y) const;
  // Touch positions come as fractions of the window.
  Vector3 FromWindowFraction(float x, float y) const;
  int FingerOf(SDL_FingerID finger, bool down);

  int windowWidth_ = 0, windowHeight_ = 0;
  // SDL's finger ids are large and arbitrary; the game sees small ones,
  // the lowest free one for each new touch.
  std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
