#pragma once
// The application's own Java classes, each below the application's Java
// package (BuildSettings::JavaPackage). Their places are fixed when the
// application is built, with the Android plug-in that holds them.
#include <string>

#include "host/AppConst.h"

namespace Holmfast {

struct JavaClasses {
  // Each class's name below the package.
  static inline std::string UtilName = "device.Util";
  static inline std::string BuglySdkName = "bugly.BuglySdk";
  static inline std::string SorvantineSdkName = "SorvantineSdk";
  static inline std::string DeviceUtilsName = "device.DeviceUtils";

  // The full names: device utilities, the crash reporter, the "sorvantine"
  // channel's splash screen, the unique id.
  static std::string Util() { return Full(UtilName); }
  static std::string BuglySdk() { return Full(BuglySdkName); }
  static std::string SorvantineSdk() { return Full(SorvantineSdkName); }
  static std::string DeviceUtils() { return Full(DeviceUtilsName); }

 private:
  static std::string Full(const std::string& name) { return BuildSettings::JavaPackage + "." + name; }
};

}  // namespace Holmfast
