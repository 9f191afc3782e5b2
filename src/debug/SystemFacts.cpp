#include "debug/SystemFacts.h"

#include <SDL2/SDL.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/gui/GuiRenderer.h"

namespace Holmfast {
namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    auto colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  utsname name{};
  return uname(&name) == 0 ? name.machine : "";
}

}  // namespace

SystemFacts SystemFacts::Read() {
  SystemFacts facts;
  utsname name{};
  if (uname(&name) == 0) {
    facts.operatingSystem = std::string(name.sysname) + " " + name.release;
    facts.deviceName = name.nodename;
  }
  long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) facts.systemMemoryMB = static_cast<int>(pages / (1024 * 1024 / pageSize));
  facts.processorType = CpuModel();
  facts.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  const engine::GraphicsFacts& graphics = engine::GuiRenderer::graphicsFacts();
  facts.graphicsDeviceName = graphics.renderer;
  facts.graphicsDeviceType = graphics.version;
  facts.graphicsDeviceVendor = graphics.vendor;
  // OpenGL has no portable query of the video memory or PCI ids: they stay 0.
  float dpi = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0) facts.dpi = static_cast<int>(dpi);
  facts.deviceModel = FirstLine("/sys/class/dmi/id/product_name");
  facts.deviceType = "Desktop";
  facts.deviceUniqueIdentifier = FirstLine("/etc/machine-id");
  return facts;
}

}  // namespace Holmfast
