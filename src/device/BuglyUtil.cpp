#include "device/BuglyUtil.h"

#include "device/JavaClasses.h"
#include "device/JavaHelper.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"

namespace Holmfast {
namespace {

struct InstalledReporter {
  std::shared_ptr<CrashReporter> reporter = std::make_shared<LoggingCrashReporter>();
};

std::shared_ptr<CrashReporter>& Installed() {
  return engine::ClientContext::Current().Get<InstalledReporter>().reporter;
}

// The Java method is chosen by its name at run time, so the compiler cannot catch a misspelt one.
void CallBugly(const std::string& method, const JavaArgs& args = {}) {
  JavaHelper::AndroidJavaClassCallStatic(JavaClasses::BuglySdk(), method, args);
}

}  // namespace

const char* CrashLogLevelName(CrashLogLevel level) {
  switch (level) {
    case CrashLogLevel::Log: return "log";
    case CrashLogLevel::Debug: return "debug";
    case CrashLogLevel::Info: return "info";
    case CrashLogLevel::Warning: return "warning";
    case CrashLogLevel::Assert: return "assert";
    case CrashLogLevel::Error: return "error";
    case CrashLogLevel::Exception: return "exception";
  }
  // Reached only by a value cast from outside the enumeration. The switch has no default, so
  // compilers can warn when a new level lacks a name.
  return "?";
}

void LoggingCrashReporter::EnableExceptionHandler() {
  exceptionHandler_ = true;
  engine::Log::Info("crash reporter: exception handler on");
}

void LoggingCrashReporter::SetAutoReportLogLevel(CrashLogLevel level) {
  level_ = level;
  engine::Log::Info(std::string("crash reporter: reports logs from ") + CrashLogLevelName(level));
}

CrashReporter& BuglyUtil::reporter() { return *Installed(); }

// Null brings back a fresh logging reporter, with the handler off and the level at Exception, so
// reporter() has an object to dereference. Fetch reporter() again after a swap, because the old
// object goes with its last shared owner.
void BuglyUtil::SetReporter(std::shared_ptr<CrashReporter> reporter) {
  Installed() = reporter ? std::move(reporter) : std::make_shared<LoggingCrashReporter>();
}

void BuglyUtil::EnableExceptionHandler() { reporter().EnableExceptionHandler(); }

void BuglyUtil::ConfigAutoReportLogLevel(std::int32_t logLevel) {
  // Checked before the cast: the agent is never handed a level it does not know.
  if (logLevel < static_cast<std::int32_t>(CrashLogLevel::Log) ||
      logLevel > static_cast<std::int32_t>(CrashLogLevel::Exception)) {
    engine::Log::Warning("BuglyUtil.ConfigAutoReportLogLevel: " + std::to_string(logLevel) +
                         " is no log level (0 to 6); the level stays as it was");
    return;
  }
  // For example, 4 arrives here as CrashLogLevel::Assert, while -1 and 7 have already returned.
  reporter().SetAutoReportLogLevel(static_cast<CrashLogLevel>(logLevel));
}

void BuglyUtil::SetAppChannel(const std::string& channel) { CallBugly("SetAppChannel", {channel}); }
void BuglyUtil::SetAppVersion(const std::string& appVersion) { CallBugly("SetAppVersion", {appVersion}); }
void BuglyUtil::SetAppPackageName(const std::string& appPackageName) {
  CallBugly("SetAppPackageName", {appPackageName});
}
void BuglyUtil::SetUserId(const std::string& userId) { CallBugly("SetUserId", {userId}); }
void BuglyUtil::SetUserData(const std::string& key, const std::string& value) {
  CallBugly("SetUserData", {key, value});
}
// The Java name differs from the C++ and script name here.
void BuglyUtil::TestCrash() { CallBugly("TestJavaCrash"); }
void BuglyUtil::TestANRCrash() { CallBugly("TestANRCrash"); }

}  // namespace Holmfast
