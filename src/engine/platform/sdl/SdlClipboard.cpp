#include "engine/platform/sdl/SdlClipboard.h"

#include "engine/platform/sdl/SdlLibrary.h"

namespace engine {

// A clipboard is handed out by an open window, so SDL is open.
std::string SdlClipboard::GetText() {
  const SdlFunctions* sdl = SdlLibrary().IfOpened();
  char* text = sdl ? sdl->SDL_GetClipboardText() : nullptr;
  std::string copy = text ? text : "";
  if (text) sdl->SDL_free(text);
  return copy;
}

void SdlClipboard::SetText(std::string_view text) {
  if (const SdlFunctions* sdl = SdlLibrary().IfOpened()) sdl->SDL_SetClipboardText(std::string(text).c_str());
}

}  // namespace engine
