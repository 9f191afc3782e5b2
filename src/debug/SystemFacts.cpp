/*
 * Gathers a snapshot of the machine from the kernel, the graphics context and the platform layer.
 * A failed uname or sysconf leaves its fields at their empty or zero defaults, and the rest is
 * still read.
 */
#include "debug/SystemFacts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/gui/GuiRenderer.h"
#include "engine/platform/MachineInfo.h"

namespace Holmfast {
namespace {

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("model name", 0) != 0) continue;
    auto colon = line.find(':');
    if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
  }
  // Reached when no line gives a model name, as on many ARM kernels; the architecture, such as
  // "aarch64", stands in.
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
  // Dividing by the pages per megabyte avoids a product in bytes: with 4096-byte pages that is
  // 256, so 2097152 pages give 8192.
  if (pages > 0 && pageSize > 0) facts.systemMemoryMB = static_cast<int>(pages / (1024 * 1024 / pageSize));
  facts.processorType = CpuModel();
  // The library returns 0 when it cannot tell the count.
  facts.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  const engine::GraphicsFacts& graphics = engine::GuiRenderer::graphicsFacts();
  facts.graphicsDeviceName = graphics.renderer;
  facts.graphicsDeviceType = graphics.version;
  facts.graphicsDeviceVendor = graphics.vendor;
  // OpenGL has no portable query of the video memory or PCI ids: they stay 0.
  const engine::MachineFacts machine = engine::MachineInfo::Read();
  facts.dpi = machine.dpi;
  facts.deviceModel = machine.deviceModel;
  facts.deviceType = machine.deviceType;
  facts.deviceUniqueIdentifier = machine.deviceUniqueIdentifier;
  return facts;
}

}  // namespace Holmfast
