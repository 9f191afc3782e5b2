#include "engine/platform/sdl/SdlLibrary.h"

namespace engine {

LibraryTable<SdlFunctions>& SdlLibrary() {
  // The soname of the SDL2 the engine was built against.
  static LibraryTable<SdlFunctions> library({"libSDL2-2.0.so.0"}, [](const SharedLibrary& lib, SdlFunctions& table) {
    return HOLMFAST_SDL_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true;
  });
  return library;
}

}  // namespace engine
