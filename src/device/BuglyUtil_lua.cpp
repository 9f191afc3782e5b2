// Describes BuglyUtil to the class registry, for scripts.
#include "device/BuglyUtil.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterBuglyUtil(engine::ClassRegistry& registry) {
  auto& c = registry.Class<BuglyUtil>("BuglyUtil", "Holmfast");
  c.Static("InitWithAppId", &BuglyUtil::InitWithAppId);
  c.Static("EnableExceptionHandler", &BuglyUtil::EnableExceptionHandler);
  // Takes a plain 32-bit integer, so scripts pass a number and the method itself does the range
  // check.
  c.Static("ConfigAutoReportLogLevel", &BuglyUtil::ConfigAutoReportLogLevel);
  c.Static("SetAppChannel", &BuglyUtil::SetAppChannel);
  c.Static("SetAppVersion", &BuglyUtil::SetAppVersion);
  c.Static("SetAppPackageName", &BuglyUtil::SetAppPackageName);
  c.Static("SetUserId", &BuglyUtil::SetUserId);
  c.Static("SetUserData", &BuglyUtil::SetUserData);
  c.Static("TestCrash", &BuglyUtil::TestCrash);
  c.Static("TestANRCrash", &BuglyUtil::TestANRCrash);
}

}  // namespace Holmfast
