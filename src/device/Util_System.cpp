/*
 * Answers questions about the phone through static methods of one Java class. The methods here go
 * through CallUtil, which fills in the class name and converts the result to the type it is
 * instantiated with. No answer is kept, so asking again calls Java again.
 */
#include "device/Util_System.h"

#include "device/JavaClasses.h"
#include "device/JavaHelper.h"

namespace Holmfast {
namespace {

constexpr std::int32_t kBatteryCharging = 2;

template <class R>
R CallUtil(const std::string& method, const JavaArgs& args = {}) {
  return JavaHelper::AndroidJavaClassCallStatic<R>(JavaClasses::Util(), method, args);
}

}  // namespace

float Util_System::GetBatteryLevel() { return CallUtil<float>("GetBatteryLevel"); }

// A state other than 2 reads as not charging.
bool Util_System::GetBatteryIsCharging() { return CallUtil<std::int32_t>("GetBatteryState") == kBatteryCharging; }

// Makes two separate Java calls, so the level and the state are not one snapshot.
void Util_System::GetBatteryInfo(float& batteryLevel, bool& batteryIsCharging) {
  batteryLevel = GetBatteryLevel();
  batteryIsCharging = GetBatteryIsCharging();
}

std::int64_t Util_System::GetStorageFreeSize(const std::string& path) {
  // One Java method serves both sizes: true asks for the free bytes, false for the total.
  return CallUtil<std::int64_t>("GetPathSize", {path, true});
}

std::int64_t Util_System::GetStorageMaxSize(const std::string& path) {
  return CallUtil<std::int64_t>("GetPathSize", {path, false});
}

bool Util_System::CheckPermissions(const std::string& permissionsName) {
  return CallUtil<bool>("CheckPermissions", {permissionsName});
}

bool Util_System::CheckIsInstallApp(const std::string& appPackName) {
  return CallUtil<bool>("CheckInstallApp", {appPackName});
}

bool Util_System::AddQQGroup(const std::string& qq, const std::string& key) {
  return CallUtil<bool>("AddQQGroup", {qq, key});
}

std::int32_t Util_System::GetAppBrightness() { return CallUtil<std::int32_t>("GetSystemBrightness"); }

void Util_System::SetAppBrightness(std::int32_t value) { CallUtil<void>("SetSystemBrightness", {value}); }

}  // namespace Holmfast
