/*
 * Sends each SDL event to at most one destination. The translator gets first refusal, so an event
 * it turns into input stops there; quit and window events are looked at next, and the rest are
 * dropped.
 */
#include "engine/platform/sdl/WindowEvents.h"

#include "engine/core/Application.h"

namespace engine {

void WindowEvents::Route(const SDL_Event& event, DisplayListener& listener) {
  // The translator sees every event: it follows the window's size itself.
  if (auto input = translator_.Translate(event)) {
    listener.OnInput(*input);
    return;
  }
  if (event.type == SDL_QUIT) {
    listener.OnCloseRequested();
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    // SDL reports this for resizes by the program as well as by the user; data1 is the width and
    // data2 the height.
    case SDL_WINDOWEVENT_SIZE_CHANGED: Screen::OnWindowResized(event.window.data1, event.window.data2); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: listener.OnFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: listener.OnFocus(false); break;
    case SDL_WINDOWEVENT_CLOSE: listener.OnCloseRequested(); break;
    default: break;
  }
}

}  // namespace engine
