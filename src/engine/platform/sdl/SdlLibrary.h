#pragma once
// SDL2, opened when a window is first asked for or looked for: a run off the
// screen, or one that draws nothing, loads neither it nor the X11, Wayland
// and sound libraries it brings.
#include <SDL.h>

#include "engine/core/SharedLibrary.h"

#define HOLMFAST_SDL_FUNCTIONS(X)                                                                            \
  X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_GetError) X(SDL_GetCurrentVideoDriver)      \
  X(SDL_GL_SetAttribute) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GL_CreateContext)                    \
  X(SDL_GL_DeleteContext) X(SDL_GL_SetSwapInterval) X(SDL_GL_SwapWindow) X(SDL_PollEvent)                    \
  X(SDL_SetWindowSize) X(SDL_GetDisplayDPI) X(SDL_GetClipboardText) X(SDL_SetClipboardText) X(SDL_free)    \
  X(SDL_SetTextInputRect)

namespace engine {

struct SdlFunctions {
  HOLMFAST_SDL_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

LibraryTable<SdlFunctions>& SdlLibrary();

}  // namespace engine
