#pragma once
// Where a window's SDL events go: input, translated, and focus and close to
// the display's listener; size changes to Screen::OnWindowResized.
#include <SDL2/SDL_events.h>

#include "engine/platform/Surface.h"
#include "engine/platform/sdl/InputSdl.h"

namespace engine {

class WindowEvents {
 public:
  void Route(const SDL_Event& event, DisplayListener& listener);

 private:
  SdlInputTranslator translator_;
};

}  // namespace engine
