/*
 * Builds the device's identifier from a Java call; an empty answer would leave just the "ANDROID-"
 * prefix.
 */
#include "device/DeviceID.h"

#include "device/JavaClasses.h"
#include "device/JavaHelper.h"

namespace Holmfast {

std::string DeviceID::Get() {
  engine::JavaRef activity = engine::JavaBridge::CurrentActivity();
  return "ANDROID-" +
         JavaHelper::AndroidJavaClassCallStatic<std::string>(JavaClasses::DeviceUtils(), "getUniqueId", {activity});
}

}  // namespace Holmfast
