#pragma once
// Crash reporting through Bugly: the agent's own switches go to the crash
// reporter in use, the rest to the application's Java class BuglySdk
// (JavaClasses::BuglySdk).
#include <cstdint>
#include <memory>
#include <string>

namespace Holmfast {

// The lowest severity of log entries the agent reports by itself.
enum class CrashLogLevel : std::int32_t {
  Log = 0,
  Debug = 1,
  Info = 2,
  Warning = 3,
  Assert = 4,
  Error = 5,
  Exception = 6,
};
const char* CrashLogLevelName(CrashLogLevel level);

// The seam of the crash-reporting agent: a phone build installs the
// agent's own; the desktop's logs what it is told.
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void EnableExceptionHandler() = 0;
  virtual void SetAutoReportLogLevel(CrashLogLevel level) = 0;
};

class LoggingCrashReporter final : public CrashReporter {
 public:
  void EnableExceptionHandler() override;
  void SetAutoReportLogLevel(CrashLogLevel level) override;
  bool exceptionHandler() const { return exceptionHandler_; }
  CrashLogLevel autoReportLogLevel() const { return level_; }

 private:
  bool exceptionHandler_ = false;
  CrashLogLevel level_ = CrashLogLevel::Exception;
};

class BuglyUtil {
 public:
  // The current client's reporter: the one installed, else a LoggingCrashReporter.
  static CrashReporter& reporter();
  static void SetReporter(std::shared_ptr<CrashReporter> reporter);

  // The agent is set up by the Android plug-in; nothing to do here.
  static void InitWithAppId() {}
  static void EnableExceptionHandler();
  // A level outside 0..6 is refused: nothing changes and a warning is logged.
  static void ConfigAutoReportLogLevel(std::int32_t logLevel);

  static void SetAppChannel(const std::string& channel);
  static void SetAppVersion(const std::string& appVersion);
  static void SetAppPackageName(const std::string& appPackageName);
  static void SetUserId(const std::string& userId);
  static void SetUserData(const std::string& key, const std::string& value);
  static void TestCrash();
  static void TestANRCrash();
};

}  // namespace Holmfast
