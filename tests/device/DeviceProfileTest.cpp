// The device file of holmfast-player --device: every member read, every
// mistake named with the file it is in.
#include <gtest/gtest.h>

#include "device/DeviceProfile.h"
#include "device/SdkTools.h"
#include "device/Util_System.h"
#include "engine/device/JavaStandIn.h"
#include "support/ClientFixture.h"
#include "support/TempDir.h"

namespace {

using Holmfast::DeviceProfile;
using Holmfast::DeviceProfileError;
// Applying a profile sets the client's device facts.
using DeviceProfileTest = testing_support::ClientFixture;

// Feeds JSON to DeviceProfile::Parse and checks the members it fills, the defaults it keeps and
// the message each mistake gives. The later tests go through ConfigureDesktopDevice, which reads a
// file and puts its facts into effect, so they look at the answers of Util_System, Handheld and
// SdkTools instead of the profile. Parse takes the file's name only to begin its messages with it.
TEST_F(DeviceProfileTest, ReadsEveryMember) {
  DeviceProfile p = DeviceProfile::Parse(R"({
    "battery_level": 0.5, "battery_state": 2,
    "storage_free": 6000000000, "storage_total": 128000000000,
    "permissions": ["android.permission.CAMERA"], "installed_apps": ["com.a", "com.b"],
    "qq_group_joins": true, "brightness": 10, "network_type": 0, "unique_id": "id-1",
    "java": {"com.x.Sdk": {"Ready": true, "Level": 3, "Scale": 1.5, "Name": "x", "Self": null}},
    "missing_classes": ["com.x.Gone"]
  })", "phone.json");
  EXPECT_FLOAT_EQ(p.batteryLevel, 0.5f);
  EXPECT_EQ(p.batteryState, 2);
  // Both sizes are beyond a 32-bit integer, so a narrower field on the way would show here.
  EXPECT_EQ(p.storageFree, 6'000'000'000);
  EXPECT_EQ(p.storageTotal, 128'000'000'000);
  EXPECT_EQ(p.permissions, std::vector<std::string>{"android.permission.CAMERA"});
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(p.installedApps, (std::vector<std::string>{"com.a", "com.b"}));
  EXPECT_TRUE(p.qqGroupJoins);
  EXPECT_EQ(p.brightness, 10);
  EXPECT_EQ(p.networkType, engine::NetworkReachability::NotReachable);
  EXPECT_EQ(p.uniqueId, "id-1");
  auto& sdk = p.java.at("com.x.Sdk");
  EXPECT_EQ(sdk.at("Ready"), engine::JavaValue(true));
  // The JSON type picks the kind of the answer: a whole number is held as a 64-bit integer, a
  // fraction as a float, and null as the empty JavaValue.
  EXPECT_EQ(sdk.at("Level"), engine::JavaValue(std::int64_t{3}));
  EXPECT_EQ(sdk.at("Scale"), engine::JavaValue(1.5f));
  EXPECT_EQ(sdk.at("Name"), engine::JavaValue(std::string("x")));
  EXPECT_EQ(sdk.at("Self"), engine::JavaValue());
  EXPECT_EQ(p.missingClasses, std::vector<std::string>{"com.x.Gone"});
}

TEST_F(DeviceProfileTest, AnEmptyObjectKeepsTheDefaults) {
  DeviceProfile p = DeviceProfile::Parse("{}", "empty.json");
  // A profile that was never parsed is the yardstick, so these two comparisons follow the defaults
  // if they change; the two after them pin exact values.
  DeviceProfile defaults;
  EXPECT_EQ(p.batteryLevel, defaults.batteryLevel);
  EXPECT_EQ(p.storageFree, defaults.storageFree);
  EXPECT_EQ(p.networkType, engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  EXPECT_EQ(p.uniqueId, "holmfast-desktop");
}

TEST_F(DeviceProfileTest, MistakesAreNamed) {
  // Each pair is a text and the whole message expected for it. Values outside a range are refused,
  // not clipped: 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, and
  // 18446744073709551615 fits an unsigned 64-bit integer but not a signed one. Array elements are
  // named with [] after the member, without their index.
  const std::pair<const char*, const char*> cases[] = {
      {"[1]", "f.json: the device file is one JSON object"},
      {"{\"batery_level\": 1}", "f.json: unknown member \"batery_level\""},
      {"{\"battery_level\": \"full\"}", "f.json: \"battery_level\" must be a number"},
      {"{\"battery_level\": 1e39}", "f.json: \"battery_level\" must be a number"},
      {"{\"battery_state\": 2.5}", "f.json: \"battery_state\" must be a whole number from -2147483648 to 2147483647"},
      {"{\"brightness\": 3000000000}", "f.json: \"brightness\" must be a whole number from -2147483648 to 2147483647"},
      {"{\"storage_free\": -1}", "f.json: \"storage_free\" must be a whole number from 0 to 9223372036854775807"},
      {"{\"storage_total\": 18446744073709551615}",
       "f.json: \"storage_total\" must be a whole number from 0 to 9223372036854775807"},
      {"{\"network_type\": 3}", "f.json: \"network_type\" must be a whole number from 0 to 2"},
      {"{\"permissions\": \"android.permission.CAMERA\"}", "f.json: \"permissions\" must be an array of texts"},
      {"{\"installed_apps\": [\"com.a\", 2]}", "f.json: \"installed_apps[]\" must be a text"},
      {"{\"qq_group_joins\": 1}", "f.json: \"qq_group_joins\" must be true or false"},
      {"{\"unique_id\": 5}", "f.json: \"unique_id\" must be a text"},
      {"{\"java\": []}", "f.json: \"java\" must map class names to objects of member answers"},
      {"{\"java\": {\"a.B\": 1}}", "f.json: \"java\".a.B must map member names to answers"},
      {"{\"java\": {\"a.B\": {\"m\": [1]}}}", "f.json: \"java.a.B.m\" must be true, false, a number, a text or null"},
      {"{\"missing_classes\": [null]}", "f.json: \"missing_classes[]\" must be a text"},
  };
  for (auto [json, message] : cases) {
    try {
      DeviceProfile::Parse(json, "f.json");
      // Reached only when Parse returns, so a mistake that is silently accepted fails the test
      // too.
      ADD_FAILURE() << json << " was read";
    } catch (const DeviceProfileError& e) {
      EXPECT_EQ(std::string(e.what()), message) << json;
    }
  }
  try {
    DeviceProfile::Parse("{\"battery_level\": 1,", "f.json");
    ADD_FAILURE() << "a cut file was read";
  } catch (const DeviceProfileError& e) {
    // The text after the file's name comes from the JSON library, so only its beginning is
    // compared.
    EXPECT_TRUE(std::string(e.what()).starts_with("f.json: [json.exception.parse_error")) << e.what();
  }
}

TEST_F(DeviceProfileTest, TheFileConfiguresTheDesktopsAnswers) {
  testing_support::TempDir dir;
  dir.Write("phone.json", R"({"battery_level": 0.25, "network_type": 1,
    "java": {"com.x.Sdk": {"Token": "t0k"}}, "missing_classes": ["com.x.Gone"]})");
  Holmfast::ConfigureDesktopDevice(dir / "phone.json");
  EXPECT_FLOAT_EQ(Holmfast::Util_System::GetBatteryLevel(), 0.25f);
  EXPECT_EQ(engine::Handheld::internetReachability(), engine::NetworkReachability::ReachableViaCarrierDataNetwork);
  // The answer set under java in the file comes back from the call, with no Java runtime behind
  // it.
  EXPECT_EQ(Holmfast::SdkTools::CallJava_ReturnString("com.x.Sdk", "Token", std::nullopt), "t0k");
  // Listing a class under missing_classes makes even a call without a result throw.
  EXPECT_THROW(Holmfast::SdkTools::CallJava_ReturnVoid("com.x.Gone", "Run", std::nullopt), engine::JavaError);
  try {
    Holmfast::ConfigureDesktopDevice(dir / "none.json");
    ADD_FAILURE() << "a missing file was read";
  } catch (const DeviceProfileError& e) {
    // The slash binds tighter than the plus, so the path is built first and the message is
    // appended to it.
    EXPECT_EQ(std::string(e.what()), dir / "none.json" + ": the device file cannot be read");
  }
}

TEST_F(DeviceProfileTest, WithoutAFileThePlayerGetsTheDefaultPhone) {
  Holmfast::ConfigureDesktopDevice("");
  EXPECT_FLOAT_EQ(Holmfast::Util_System::GetBatteryLevel(), 1.0f);
  // 32 GiB, 34359738368 bytes; the LL suffix makes the shift 64 bits wide, as an int could not
  // hold the result.
  EXPECT_EQ(Holmfast::Util_System::GetStorageFreeSize("/"), 32LL << 30);
  EXPECT_EQ(Holmfast::Util_System::GetAppBrightness(), 128);
}

}  // namespace
