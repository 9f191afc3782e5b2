#pragma once
// The application's own Java classes, each below the application's Java
// package (BuildSettings::JavaPackage). Their places are fixed when the
// application is built, with the Android plug-in that holds them.
#include <string>

#include "host/AppConst.h"

namespace Holmfast {

struct JavaClasses {
  // Each class's name below the package.
  static constexpr const char* UtilName = "device.Util";
  static constexpr const char* BuglySdkName = "bugly.BuglySdk";
  static constexpr const char* SorvantineSdkName = "SorvantineSdk";
  static constexpr const char* DeviceUtilsName = "device.DeviceUtils";

  // The full names: device utilities, the crash reporter, the "sorvantine"
  // channel's splash screen, the unique id.
  static std::string Util() { return Full(UtilName); }
  static std::string BuglySdk() { return Full(BuglySdkName); }
  static std::string SorvantineSdk() { return Full(SorvantineSdkName); }
  static std::string DeviceUtils() { return Full(DeviceUtilsName); }

 private:
  static std::string Full(const char* name) { return std::string(BuildSettings::JavaPackage) + "." + name; }
};

}  // namespace Holmfast
