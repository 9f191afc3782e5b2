#pragma once
// The phone the desktop plays: what its stand-ins answer for battery,
// storage, permissions, installed apps, brightness, network type and unique
// id, and for other Java classes' members. holmfast-player reads it from
// the file given with --device (a JSON object; docs/device.md gives the
// format). Unset members keep the defaults below.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/device/Handheld.h"
#include "engine/device/JavaBridge.h"

namespace Holmfast {

class DeviceProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DeviceProfile {
  float batteryLevel = 1.0f;
  std::int32_t batteryState = 5;  // Android's battery states: 2 charging, 5 full
  std::int64_t storageFree = 32LL << 30;
  std::int64_t storageTotal = 64LL << 30;
  std::vector<std::string> permissions;  // granted
  std::vector<std::string> installedApps;
  bool qqGroupJoins = false;
  std::int32_t brightness = 128;
  engine::NetworkReachability networkType = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string uniqueId = "holmfast-desktop";
  // Answers of other Java classes: full class name -> member -> value.
  std::map<std::string, std::map<std::string, engine::JavaValue>> java;
  // Classes the phone does not have.
  std::vector<std::string> missingClasses;

  // `source` names the text in errors. Throws DeviceProfileError.
  static DeviceProfile Parse(const std::string& json, const std::string& source);
  static DeviceProfile Load(const std::string& path);

  // The desktop's stand-ins answer as this phone from now on: the Java
  // stand-in (the application's Util and DeviceUtils classes and `java`)
  // and the network reachability. Setting the brightness changes what
  // reading it answers.
  void Apply() const;
};

// The player's device: the profile in `path`, or the defaults for an empty path.
void ConfigureDesktopDevice(const std::string& path);

}  // namespace Holmfast
