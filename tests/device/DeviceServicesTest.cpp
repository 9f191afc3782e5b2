// Util_System, DeviceID, Util.NetType, Util.Vibrate and BuglyUtil against
// the desktop stand-in configured as a phone: each call asks the right Java
// method with the right arguments and turns the answer into its result.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "device/BuglyUtil.h"
#include "device/DeviceID.h"
#include "device/DeviceProfile.h"
#include "device/UtilDevice.h"
#include "device/Util_System.h"
#include "engine/device/JavaStandIn.h"
#include "support/EngineFixture.h"

namespace {

using engine::JavaBridge;
using engine::JavaStandIn;
using engine::JavaValue;
using namespace Holmfast;

// The expected call strings below are built from this name, so it must match, letter for letter,
// the class name the device code hands to the bridge.
const std::string kUtil = "com.holmfast.game.device.Util";
const std::string kBugly = "com.holmfast.game.bugly.BuglySdk";

DeviceProfile Phone() {
  DeviceProfile p;
  p.batteryLevel = 0.42f;
  // State 2 is the one the tests expect to read as charging; 1, 3, 4 and 5 are expected not to.
  p.batteryState = 2;
  p.storageFree = 5'000'000'000;  // above what 32 bits hold
  p.storageTotal = 64'000'000'000;
  // RECORD_AUDIO is left out on purpose: the table below asks for it to see a permission refused.
  p.permissions = {"android.permission.CAMERA"};
  p.installedApps = {"com.tencent.mobileqq"};
  p.qqGroupJoins = true;
  p.brightness = 77;
  p.networkType = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  p.uniqueId = "a1b2c3";
  return p;
}

// The last call the stand-in saw, as "Class.method(args)".
std::string LastCall() {
  auto records = JavaBridge::standIn().records();
  // Calling back() on an empty list is undefined, so an empty record gets a text of its own. The
  // GetSafeArea row relies on it to show that no Java call was made.
  if (records.empty()) return "none";
  const auto& r = records.back();
  std::string text = r.className + "." + r.member + "(";
  for (std::size_t i = 0; i < r.args.size(); ++i) {
    if (i) text += ", ";
    // The visitor is compiled once for each type the argument can hold, and if constexpr drops the
    // branches that don't fit; std::to_string would not compile for a string or an empty value.
    std::visit(
        [&](auto&& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) text += "\"" + v + "\"";
          else if constexpr (std::is_same_v<V, bool>) text += v ? "true" : "false";
          else if constexpr (std::is_same_v<V, engine::JavaRef>) text += "<" + JavaStandIn::ClassNameOf(v) + ">";
          else if constexpr (std::is_same_v<V, std::monostate>) text += "null";
          else text += std::to_string(v);
        },
        r.args[i]);
  }
  return text + ")";
}

class DeviceServicesTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override { Phone().Apply(); }
};

TEST_F(DeviceServicesTest, EveryUtilSystemCallAsksItsJavaMethod) {
  struct Case {
    // Results are compared as text so that calls returning floats, bools, integers and strings fit
    // in one table.
    std::function<std::string()> call;
    std::string result;
    std::string javaCall;
  };
  // A bool is promoted to int here, which is why the rows below expect "1" and "0". A float prints
  // with six decimals, so the battery row sends its expected value through the same conversion.
  auto text = [](auto v) { return std::to_string(v); };
  // Row order matters for the brightness: the row expecting the profile's 77 has to run before the
  // one that sets 200. That later row makes two Java calls, and the one compared is the read that
  // comes last.
  const Case cases[] = {
      {[&] { return text(Util_System::GetBatteryLevel()); }, text(0.42f), kUtil + ".GetBatteryLevel()"},
      {[&] { return text(Util_System::GetBatteryIsCharging()); }, "1", kUtil + ".GetBatteryState()"},
      {[&] { return text(Util_System::GetStorageFreeSize("/sdcard")); }, "5000000000",
       kUtil + ".GetPathSize(\"/sdcard\", true)"},
      {[&] { return text(Util_System::GetStorageMaxSize("/sdcard")); }, "64000000000",
       kUtil + ".GetPathSize(\"/sdcard\", false)"},
      {[&] { return text(Util_System::CheckPermissions("android.permission.CAMERA")); }, "1",
       kUtil + ".CheckPermissions(\"android.permission.CAMERA\")"},
      {[&] { return text(Util_System::CheckPermissions("android.permission.RECORD_AUDIO")); }, "0",
       kUtil + ".CheckPermissions(\"android.permission.RECORD_AUDIO\")"},
      {[&] { return text(Util_System::CheckIsInstallApp("com.tencent.mobileqq")); }, "1",
       kUtil + ".CheckInstallApp(\"com.tencent.mobileqq\")"},
      {[&] { return text(Util_System::CheckIsInstallApp("com.other")); }, "0", kUtil + ".CheckInstallApp(\"com.other\")"},
      {[&] { return text(Util_System::AddQQGroup("123456", "k3y")); }, "1", kUtil + ".AddQQGroup(\"123456\", \"k3y\")"},
      {[&] { return text(Util_System::GetAppBrightness()); }, "77", kUtil + ".GetSystemBrightness()"},
      {[&] { Util_System::SetAppBrightness(200); return text(Util_System::GetAppBrightness()); }, "200",
       kUtil + ".GetSystemBrightness()"},
      {[&] { return DeviceID::Get(); }, "ANDROID-a1b2c3",
       "com.holmfast.game.device.DeviceUtils.getUniqueId(<com.holmfast.engine.HolmfastPlayer>)"},
      {[&] { return Util_System::GetSafeArea(); }, "{}", "none"},
  };
  for (const Case& c : cases) {
    // Without this, a row that makes no call would see the record of the row before: GetSafeArea
    // would show getUniqueId instead of "none".
    JavaBridge::standIn().ClearRecords();
    EXPECT_EQ(c.call(), c.result) << c.javaCall;
    EXPECT_EQ(LastCall(), c.javaCall);
  }
}

TEST_F(DeviceServicesTest, BatteryInfoFillsBothFromTheTwoCalls) {
  // Both start at values the phone does not give, so an output left unwritten fails the checks.
  float level = -1;
  bool charging = false;
  Util_System::GetBatteryInfo(level, charging);
  EXPECT_FLOAT_EQ(level, 0.42f);
  EXPECT_TRUE(charging);
  for (std::int32_t state : {1, 3, 4, 5}) {
    // Replaces just the state answer of the profile, which was 2 and read as charging above.
    JavaBridge::standIn().SetAnswer(kUtil, "GetBatteryState", state);
    EXPECT_FALSE(Util_System::GetBatteryIsCharging()) << "state " << state << " is not charging";
  }
}

TEST_F(DeviceServicesTest, SettingTheBrightnessPassesAnInt) {
  Util_System::SetAppBrightness(31);
  auto records = JavaBridge::standIn().records();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().member, "SetSystemBrightness");
  // Stops the test before args[0] is read from an empty list.
  ASSERT_EQ(records.back().args.size(), 1u);
  // Two JavaValues are equal only when they hold the same type as well as the same number, so a
  // 64-bit 31 would fail here.
  EXPECT_EQ(records.back().args[0], JavaValue(std::int32_t{31})) << "a 32-bit int, not a long";
}

TEST_F(DeviceServicesTest, NetTypeFollowsTheReachabilityAndVibrateVibratesOnce) {
  // The profile starts on carrier data, which is 1; the loop covers no network as 0 and the local
  // network as 2.
  EXPECT_EQ(Util::NetType(), 1);
  for (auto [reachability, number] : {std::pair{engine::NetworkReachability::NotReachable, 0},
                                      std::pair{engine::NetworkReachability::ReachableViaLocalAreaNetwork, 2}}) {
    engine::Handheld::SetInternetReachability(reachability);
    EXPECT_EQ(Util::NetType(), number);
  }
  Util::Vibrate();
  EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
  int phoneVibrations = 0;
  // Once a vibrator is installed the call goes to it and the engine's own count stands still, so
  // each counter ends at 1 after two calls.
  engine::Handheld::SetVibrator([&] { ++phoneVibrations; });
  Util::Vibrate();
  EXPECT_EQ(phoneVibrations, 1);
  EXPECT_EQ(engine::Handheld::vibrationCount(), 1) << "a phone's vibrator takes it";
}

TEST_F(DeviceServicesTest, BuglyRefusesLogLevelsOutsideZeroToSix) {
  auto reporter = std::make_shared<LoggingCrashReporter>();
  BuglyUtil::SetReporter(reporter);
  // Sets a known level first, 3 for Warning, so that a refused level can be seen to leave it
  // alone.
  BuglyUtil::ConfigAutoReportLogLevel(3);
  ASSERT_EQ(reporter->autoReportLogLevel(), CrashLogLevel::Warning);
  // 7 and -1 lie just outside the range; INT_MIN and INT_MAX are the ends of the type.
  for (std::int32_t level : {7, -1, 100, INT_MIN, INT_MAX}) {
    // Emptied for each level, so the warning found must come from this call.
    log.clear();
    BuglyUtil::ConfigAutoReportLogLevel(level);
    EXPECT_EQ(reporter->autoReportLogLevel(), CrashLogLevel::Warning) << level << " changed the level";
    EXPECT_TRUE(Logged(engine::LogType::Warning, "BuglyUtil.ConfigAutoReportLogLevel: " + std::to_string(level) +
                                                     " is no log level (0 to 6); the level stays as it was"));
  }
  // Both ends of the range are accepted. 6 comes last because the log line checked after the loop
  // names exception, the level then in force.
  const std::pair<std::int32_t, CrashLogLevel> edges[] = {{0, CrashLogLevel::Log}, {6, CrashLogLevel::Exception}};
  for (auto [level, expected] : edges) {
    BuglyUtil::ConfigAutoReportLogLevel(level);
    EXPECT_EQ(reporter->autoReportLogLevel(), expected);
  }
  EXPECT_TRUE(Logged(engine::LogType::Info, "crash reporter: reports logs from exception"));
  EXPECT_FALSE(reporter->exceptionHandler());
  BuglyUtil::EnableExceptionHandler();
  EXPECT_TRUE(reporter->exceptionHandler());
  // Drops earlier records, so one found afterwards could only come from InitWithAppId.
  JavaBridge::standIn().ClearRecords();
  BuglyUtil::InitWithAppId();
  EXPECT_TRUE(JavaBridge::standIn().records().empty()) << "InitWithAppId does nothing";
}

TEST_F(DeviceServicesTest, BuglyForwardsToItsJavaClass) {
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { BuglyUtil::SetAppChannel("tap"); }, kBugly + ".SetAppChannel(\"tap\")"},
      {[] { BuglyUtil::SetAppVersion("1.2.3"); }, kBugly + ".SetAppVersion(\"1.2.3\")"},
      {[] { BuglyUtil::SetAppPackageName("com.x"); }, kBugly + ".SetAppPackageName(\"com.x\")"},
      {[] { BuglyUtil::SetUserId("u9"); }, kBugly + ".SetUserId(\"u9\")"},
      {[] { BuglyUtil::SetUserData("k", "v"); }, kBugly + ".SetUserData(\"k\", \"v\")"},
      {[] { BuglyUtil::TestCrash(); }, kBugly + ".TestJavaCrash()"},
      {[] { BuglyUtil::TestANRCrash(); }, kBugly + ".TestANRCrash()"},
  };
  // The records are not cleared between rows: each expected text differs from the one before, so a
  // call that never reached Java would still show up as a mismatch.
  for (auto& [call, expected] : cases) {
    call();
    EXPECT_EQ(LastCall(), expected);
    // LastCall leaves out the kind of call, so an instance call with the same name and arguments
    // would pass the line above.
    EXPECT_EQ(JavaBridge::standIn().records().back().kind, JavaStandIn::Kind::CallStatic);
  }
}

}  // namespace
