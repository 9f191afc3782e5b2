#include "engine/platform/sdl/SdlMachineFacts.h"

#include <SDL2/SDL.h>

#include <fstream>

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
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) facts.dpi = static_cast<int>(dpi);
  return facts;
}

}  // namespace engine
