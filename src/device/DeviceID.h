#pragma once
// The device's identifier, from the application's Java class DeviceUtils.
#include <string>

namespace Holmfast {

class DeviceID {
 public:
  // "ANDROID-" and what DeviceUtils.getUniqueId answers for the current activity.
  static std::string Get();
};

}  // namespace Holmfast
