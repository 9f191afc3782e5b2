#pragma once
// The machine's facts the console's System tab shows, read once.
#include <string>

namespace Holmfast {

struct SystemFacts {
  std::string operatingSystem;
  int systemMemoryMB = 0;
  std::string processorType;
  int processorCount = 0;
  std::string graphicsDeviceName, graphicsDeviceType, graphicsDeviceVendor;
  int graphicsMemoryMB = 0, graphicsDeviceID = 0, graphicsDeviceVendorID = 0;
  int dpi = 0;  // 0 where the display does not say
  std::string deviceModel, deviceName, deviceType, deviceUniqueIdentifier;

  // The graphics facts come from the current display's context, empty before
  // one opened; the device's and the DPI from the platform (engine::MachineInfo).
  static SystemFacts Read();
};

}  // namespace Holmfast
