#include "engine/platform/sdl/SdlMachineFacts.h"

#include <fstream>

#include "engine/platform/sdl/SdlLibrary.h"

namespace engine {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

MachineFacts ReadSdlMachineFacts() {
  MachineFacts facts;
  facts.deviceModel = FirstLine("/sys/class/dmi/id/product_name");
  facts.deviceType = "Desktop";
  facts.deviceUniqueIdentifier = FirstLine("/etc/machine-id");
  float dpi = 0;
  // Only a window's run has a display to ask; others do not open SDL for it.
  const SdlFunctions* sdl = SdlLibrary().IfOpened();
  if (sdl && sdl->SDL_WasInit(SDL_INIT_VIDEO) && sdl->SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0)
    facts.dpi = static_cast<int>(dpi);
  return facts;
}

}  // namespace engine
