// Describes Util_System to the class registry, for scripts.
#include "device/Util_System.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterUtil_System(engine::ClassRegistry& registry) {
  // No base class is named, as Util_System is a plain class of static functions and not a
  // component.
  auto& c = registry.Class<Util_System>("Util_System", "Holmfast");
  c.Static("GetBatteryLevel", &Util_System::GetBatteryLevel);
  c.Static("GetBatteryIsCharging", &Util_System::GetBatteryIsCharging);
  // The two out-parameters are the results: level, charging = Util_System.GetBatteryInfo()
  c.Static("GetBatteryInfo", [] {
    // 0 and false are what scripts receive for a value that GetBatteryInfo leaves unwritten.
    float batteryLevel = 0;
    bool batteryIsCharging = false;
    Util_System::GetBatteryInfo(batteryLevel, batteryIsCharging);
    // Copies both locals, so the result does not refer to them after the lambda returns.
    return std::make_tuple(batteryLevel, batteryIsCharging);
  });
  // Both sizes are 64-bit: 8 GiB is 8589934592 bytes, beyond a 32-bit integer.
  c.Static("GetStorageFreeSize", &Util_System::GetStorageFreeSize);
  c.Static("GetStorageMaxSize", &Util_System::GetStorageMaxSize);
  c.Static("CheckPermissions", &Util_System::CheckPermissions);
  c.Static("CheckIsInstallApp", &Util_System::CheckIsInstallApp);
  c.Static("AddQQGroup", &Util_System::AddQQGroup);
  c.Static("GetSafeArea", &Util_System::GetSafeArea);
  c.Static("GetAppBrightness", &Util_System::GetAppBrightness);
  c.Static("SetAppBrightness", &Util_System::SetAppBrightness);
}

}  // namespace Holmfast
