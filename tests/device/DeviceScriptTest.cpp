// The device bridges as the game's scripts meet them, in a real Lua state
// started the way the player starts it: the back key frame by frame, texts
// from native code for sdktool.JavaCall and sdktool.iOSCall, and the bound
// classes' calls and errors.
#include <gtest/gtest.h>

#include <thread>

#include "device/DeviceProfile.h"
#include "device/QUON_US_SDK.h"
#include "device/SdkTools.h"
#include "engine/device/JavaStandIn.h"
#include "engine/device/NativeMessage.h"
#include "engine/input/Input.h"
#include "script/ScriptHostFixture.h"

namespace {

using engine::JavaBridge;
using engine::JavaStandIn;
using engine::JavaValue;

const char* kGame = R"(
events = {}
function note(text) events[#events + 1] = text end
function noted() return table.concat(events, "|") end
game = {}
backs = 0
function game.onAndroidBackPressed(...) backs = backs + 1; note("back" .. select('#', ...)) end
sdktool = {
  JavaCall = function(text) note("java:" .. text) end,
  iOSCall = function(text) note("ios:" .. text) end,
}
function game.Main(startType) started = startType end
function try(f, ...)
  local ok, err = pcall(f, ...)
  return ok and "ok" or tostring(err)
end
)";

class DeviceScriptTest : public testing_support::ScriptHostFixture {
 protected:
  // The profile is applied before Start, so the device facts are in place when the game script
  // first runs. Facts not set here keep their defaults, which some tests below rely on. A failed
  // assertion in SetUp keeps the test body from running.
  void SetUp() override {
    Holmfast::DeviceProfile phone;
    phone.batteryLevel = 0.5f;
    phone.batteryState = 2;
    phone.storageFree = 5'000'000'000;
    phone.permissions = {"android.permission.CAMERA"};
    phone.uniqueId = "u-1";
    phone.java["com.chan.Sdk"] = {{"Login", std::string("token")}, {"Level", std::int64_t{3}}};
    phone.missingClasses = {"com.chan.Gone"};
    phone.Apply();
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }

  // Only queues the event; a Frame has to follow before the script can notice it.
  void Key(bool down) { engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Escape, down)); }
};

TEST_F(DeviceScriptTest, TheBackKeyCallsTheScriptOnceInTheFrameItWentDown) {
  EXPECT_EQ(Eval("backs"), "0");
  Key(true);
  EXPECT_EQ(Eval("backs"), "0") << "an injected key takes effect in the next frame";
  Frame();
  EXPECT_EQ(Eval("backs"), "1");
  EXPECT_EQ(Eval("noted()"), "back0") << "called without arguments";
  Frame();
  // Two more frames without a new event: the press is counted on the change to down, not for as
  // long as the key is held.
  Frame();
  EXPECT_EQ(Eval("backs"), "1") << "held down, it is not pressed again";
  Key(false);
  Frame();
  EXPECT_EQ(Eval("backs"), "1") << "letting go is no press";
  // Both events wait for the same frame. Looking only at the key's final state, which is up, would
  // miss this press.
  Key(true);
  Key(false);
  Frame();
  EXPECT_EQ(Eval("backs"), "2") << "down and up within one frame is a press";
  engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Backspace, true));
  Frame();
  EXPECT_EQ(Eval("backs"), "2") << "only Escape is the back key";
}

TEST_F(DeviceScriptTest, TextsFromNativeCodeReachTheirScriptFunctionsOnTheMainThread) {
  // Native code runs on threads of its own.
  std::thread native([] {
    // Both texts are sent from one thread and joined before anything is checked, so their order is
    // fixed and the empty notes below cannot be a matter of timing.
    engine::NativeMessage::Send(Holmfast::SdkTools::ObjectName, "JavaCall", "{\"login\":1}");
    engine::NativeMessage::Send(Holmfast::SdkTools::ObjectName, "iOSCall", "logged in");
  });
  native.join();
  EXPECT_EQ(Eval("noted()"), "") << "nothing is delivered within the sending";
  Frame();
  EXPECT_EQ(Eval("noted()"), "java:{\"login\":1}|ios:logged in");
  // Emptied so that the warnings looked for below can only come from the two messages that follow.
  log.clear();
  engine::NativeMessage::Send("Nobody", "JavaCall", "lost");
  // Here the object exists but has no such method; the message before it names an object that does
  // not exist. Both end in the same kind of warning, and neither reaches the script.
  engine::NativeMessage::Send(Holmfast::SdkTools::ObjectName, "Unheard", "lost");
  Frame();
  EXPECT_EQ(Eval("noted()"), "java:{\"login\":1}|ios:logged in");
  EXPECT_TRUE(Logged(engine::LogType::Warning, "native message JavaCall to \"Nobody\" has no receiver"));
  EXPECT_TRUE(Logged(engine::LogType::Warning, "native message Unheard to \"SdkTools\" has no receiver"));
}

TEST_F(DeviceScriptTest, TheIosBridgeSetsItselfUpAndIsSilentOnAndroid) {
  // The cast holds only while the client's native SDK is the recording one, which nothing in this
  // test replaces.
  auto& sdk = static_cast<Holmfast::RecordingQuonSdk&>(Holmfast::QUON_US_SDK::native());
  // These two calls were made during start-up, before the test ran any script of its own.
  EXPECT_EQ(sdk.calls(), (std::vector<std::string>{"Init ", "SetReceiver SdkTools iOSCall"}));
  EXPECT_TRUE(Logged(engine::LogType::Debug, "QUON_US_SDK Init ")) << "the desktop player is no iPhone";
  engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
  Run("Holmfast.QUON_US_SDK.QuonLogin()");
  EXPECT_TRUE(Logged(engine::LogType::Info, "QUON_US_SDK Login")) << "news on the phone it serves";
  engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
  Run("Holmfast.QUON_US_SDK.QuonLogin() Holmfast.QUON_US_SDK.QuonAutoLogin() "
      "Holmfast.QUON_US_SDK.ShowUserCenter() Holmfast.QUON_US_SDK.SetCRLoginOpen(true)");
  // Two calls from start-up, one login as an iPhone and four operations as a Windows player make
  // seven.
  EXPECT_EQ(sdk.calls().size(), 7u);
  EXPECT_EQ(sdk.calls().back(), "SetCRLoginOpen true");
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  Run("Holmfast.QUON_US_SDK.QuonLogin() Holmfast.QUON_US_SDK.SetCRLoginOpen(false)");
  // The count is compared again after two more operations, so an unchanged seven shows that
  // neither got through.
  EXPECT_EQ(sdk.calls().size(), 7u) << "on Android every operation does nothing";
}

TEST_F(DeviceScriptTest, CallJavaPassesTheFirstTextAloneOrNothing) {
  // Drops what start-up recorded, so that the indexes into args below count from this script's
  // first call.
  JavaBridge::standIn().ClearRecords();
  Run(R"(
    s = Holmfast.SdkTools
    two = s.CallJava_ReturnString("com.chan.Sdk", "Login", {"first", "second"})
    none = s.CallJava_ReturnString("com.chan.Sdk", "Login")
    level = s.CallJava_ReturnInt("com.chan.Sdk", "Level", {"x"})
    long = s.CallJava_ReturnLong("com.chan.Sdk", "Level", nil)
    float = s.CallJava_ReturnFloat("com.chan.Sdk", "Level")
    void = try(s.CallJava_ReturnVoid, "com.chan.Sdk", "Pay", {"order"})
    empty = try(s.CallJava_ReturnVoid, "com.chan.Sdk", "Pay", {})
    gone = try(s.CallJava_ReturnInt, "com.chan.Gone", "Level")
  )");
  EXPECT_EQ(Eval("two"), "token");
  EXPECT_EQ(Eval("none"), "token");
  // One profile answer, the whole number 3, serves the int, long and float calls alike.
  EXPECT_EQ(Eval("level"), "3");
  EXPECT_EQ(Eval("long"), "3");
  EXPECT_EQ(Eval("float"), "3");
  EXPECT_EQ(Eval("void"), "ok");
  // An empty table is an error, unlike a missing or nil one, which calls without arguments.
  EXPECT_NE(Eval("empty").find("with an empty argument array"), std::string::npos) << Eval("empty");
  EXPECT_NE(Eval("gone").find("java.lang.ClassNotFoundException: com.chan.Gone"), std::string::npos) << Eval("gone");
  std::vector<std::vector<JavaValue>> args;
  for (auto& r : JavaBridge::standIn().records())
    if (r.kind == JavaStandIn::Kind::CallStatic) args.push_back(r.args);
  // The six are two, none, level, long, float and void, in the order the script makes them, so
  // args[3] is the long call that was given nil.
  ASSERT_EQ(args.size(), 6u) << "the empty array and the missing class make no call";
  EXPECT_EQ(args[0], std::vector<JavaValue>{std::string("first")}) << "only the first text";
  EXPECT_TRUE(args[1].empty()) << "no array, no argument";
  EXPECT_TRUE(args[3].empty()) << "nil is no array";
}

TEST_F(DeviceScriptTest, DeviceCallsFromScripts) {
  Run(R"(
    u = Holmfast.Util_System
    level, charging = u.GetBatteryInfo()
    free = u.GetStorageFreeSize("/sdcard")
    camera = u.CheckPermissions("android.permission.CAMERA")
    u.SetAppBrightness(12)
    brightness = u.GetAppBrightness()
    id = Holmfast.DeviceID.Get()
    net = Holmfast.Util.NetType
    Holmfast.Util.Vibrate()
    Holmfast.BuglyUtil.ConfigAutoReportLogLevel(9)
    Holmfast.BuglyUtil.SetUserData("k", "v")
  )");
  EXPECT_EQ(Eval("level"), "0.5");
  EXPECT_EQ(Eval("charging"), "true");
  EXPECT_EQ(Eval("u.GetBatteryLevel()"), "0.5");
  EXPECT_EQ(Eval("u.GetBatteryIsCharging()"), "true");
  EXPECT_EQ(Eval("free == 5000000000"), "true");
  // The profile in SetUp gives no total, so this is the default of 64 GiB. The answers on apps,
  // the group and the network type rest on defaults as well.
  EXPECT_EQ(Eval("u.GetStorageMaxSize('/sdcard') == 64 * 1024 * 1024 * 1024"), "true");
  EXPECT_EQ(Eval("camera"), "true");
  EXPECT_EQ(Eval("u.CheckIsInstallApp('com.none')"), "false");
  EXPECT_EQ(Eval("u.AddQQGroup('1', 'k')"), "false");
  EXPECT_EQ(Eval("u.GetSafeArea()"), "{}");
  EXPECT_EQ(Eval("brightness"), "12");
  EXPECT_EQ(Eval("id"), "ANDROID-u-1");
  EXPECT_EQ(Eval("net"), "2");
  EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
  // The bad level gives a warning and no Lua error, so the script goes on to SetUserData, whose
  // Java call is logged below.
  EXPECT_TRUE(LoggedContaining(engine::LogType::Warning, "BuglyUtil.ConfigAutoReportLogLevel: 9 is no log level"));
  EXPECT_TRUE(Logged(engine::LogType::Info, "java call com.holmfast.game.bugly.BuglySdk.SetUserData"));
}

TEST_F(DeviceScriptTest, JavaHelperFromScriptsWithTypedResultsAndObjects) {
  // Cleared so that the first two records are the class lookup and the Login call of this script.
  JavaBridge::standIn().ClearRecords();
  Run(R"(
    j = Holmfast.JavaHelper
    login = j.AndroidJavaClassCallStatic("com.chan.Sdk", "Login", {"a", 2, 2.5, true, 5000000000}, "string")
    nothing = j.AndroidJavaClassCallStatic("com.chan.Sdk", "Login", nil)
    level = j.AndroidJavaClassGetStatic("com.chan.Sdk", "Level", "long")
    instance = j.AndroidJavaClassGetStatic("com.chan.Sdk", "m_instance", "object")
    j.AndroidJavaClassCall("com.chan.Sdk", "Use", {instance})
    name = j.AndroidJavaObjectCall("com.chan.Sdk", "Login", nil, "string")
    badType = try(j.AndroidJavaClassCall, "com.chan.Sdk", "Login", nil, "double")
    untypedField = try(j.AndroidJavaObjectGet, "com.chan.Sdk", "Level", "")
    badArg = try(j.AndroidJavaClassCall, "com.chan.Sdk", "Login", {{}})
    tooBig = try(j.AndroidJavaClassCall, "com.chan.Sdk", "Login", {1e300})
    j.AndroidJavaClassCallStatic("com.chan.Sdk", "Wide", {2^40, 2^62 * 4})
  )");
  EXPECT_EQ(Eval("login"), "token");
  // Login has an answer in the profile, but a call that names no result type returns nothing to
  // the script.
  EXPECT_EQ(Eval("nothing"), "nil");
  EXPECT_EQ(Eval("level"), "3");
  EXPECT_EQ(Eval("instance ~= nil"), "true");
  EXPECT_EQ(Eval("name"), "token");
  EXPECT_NE(Eval("badType").find("\"double\" is no Java result type"), std::string::npos) << Eval("badType");
  // A call may leave its type out, but a field read may not, since its value is the whole point of
  // it.
  EXPECT_NE(Eval("untypedField").find("a Java field is read with its type"), std::string::npos);
  EXPECT_NE(Eval("badArg").find("cannot be passed to Java"), std::string::npos) << Eval("badArg");
  // 1e300 is beyond both a long and the largest float, so the call is refused instead of passing
  // infinity.
  EXPECT_NE(Eval("tooBig").find("does not fit a Java float"), std::string::npos) << Eval("tooBig");
  auto records = JavaBridge::standIn().records();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].kind, JavaStandIn::Kind::FindClass);
  // In Lua these are plain numbers, so the value decides the Java type: 2 becomes an int,
  // 5000000000 exceeds 2147483647 and becomes a long, and 2.5 becomes a float.
  EXPECT_EQ(records[1].args, (std::vector<JavaValue>{std::string("a"), std::int32_t{2}, 2.5f, true,
                                                     std::int64_t{5'000'000'000}}))
      << "whole numbers are ints, or longs beyond an int; other numbers floats";
  const JavaStandIn::Record* use = nullptr;
  for (auto& r : records)
    if (r.member == "Use") use = &r;
  ASSERT_NE(use, nullptr);
  ASSERT_EQ(use->args.size(), 1u);
  // The instance was read from a static field and handed back as an argument; its class name shows
  // that the reference survived the trip through Lua.
  EXPECT_EQ(JavaStandIn::ClassNameOf(std::get<engine::JavaRef>(use->args[0])), "com.chan.Sdk")
      << "an object from Java goes back as itself";
  const JavaStandIn::Record* wide = nullptr;
  for (auto& r : records)
    if (r.member == "Wide") wide = &r;
  ASSERT_NE(wide, nullptr);
  // 2^40 fits a long. 2^62 * 4 is 2^64, above the largest long, 2^63 - 1, but as a power of two it
  // is exact as a float.
  EXPECT_EQ(wide->args, (std::vector<JavaValue>{std::int64_t{1} << 40, 0x1p64f}))
      << "a whole number beyond a long's range is a float, never an undefined cast";
  int finds = 0;
  for (auto& r : records) finds += r.kind == JavaStandIn::Kind::FindClass;
  // The static calls, the instance calls and the field reads all name com.chan.Sdk, so a second
  // lookup would mean that the handle was not kept.
  EXPECT_EQ(finds, 1) << "one class handle for all of them";
}

}  // namespace
