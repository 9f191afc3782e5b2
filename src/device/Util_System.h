#pragma once
// The phone's battery, storage, permissions, installed apps and screen
// brightness, asked of the application's Java class Util (JavaClasses::Util).
#include <cstdint>
#include <string>

namespace Holmfast {

class Util_System {
 public:
  static float GetBatteryLevel();
  // The Java battery state 2 is charging.
  static bool GetBatteryIsCharging();
  static void GetBatteryInfo(float& batteryLevel, bool& batteryIsCharging);

  // Bytes free and in all on the storage that holds `path`.
  static std::int64_t GetStorageFreeSize(const std::string& path);
  static std::int64_t GetStorageMaxSize(const std::string& path);

  static bool CheckPermissions(const std::string& permissionsName);
  static bool CheckIsInstallApp(const std::string& appPackName);
  static bool AddQQGroup(const std::string& qq, const std::string& key);

  // "{}" on every platform.
  static std::string GetSafeArea() { return "{}"; }

  static std::int32_t GetAppBrightness();
  static void SetAppBrightness(std::int32_t value);
};

}  // namespace Holmfast
