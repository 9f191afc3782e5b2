// Two clients in one process: each has its own Java handles, account SDK,
// crash reporter, screenshot manager and vibrations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/BuglyUtil.h"
#include "device/JavaHelper.h"
#include "device/QUON_US_SDK.h"
#include "device/ScreenShotManager.h"
#include "engine/core/GameObject.h"
#include "engine/device/Handheld.h"
#include "engine/device/JavaStandIn.h"
#include "support/ClientFixture.h"
#include "support/TestClient.h"

using namespace Holmfast;
using engine::JavaBridge;
using engine::JavaStandIn;

namespace {

// Runs code inside two clients of one process in turn and checks that what one sets up stays out
// of the other. Client a goes first and changes its state, b then has to see its own, and a is
// entered again to show that b's turn left its state as it was.
class DeviceClientsTest : public testing_support::ClientFixture {
 protected:
  testing_support::TestClient a, b;
};

// Counts lookups in the records of the client that is running, so it belongs inside In.
int FindsOf(const std::string& className) {
  int n = 0;
  for (auto& r : JavaBridge::standIn().records()) n += r.kind == JavaStandIn::Kind::FindClass && r.className == className;
  return n;
}

TEST_F(DeviceClientsTest, EachClientHasItsOwnJavaHandlesSdkReporterAndVibrations) {
  auto sdkOfA = std::make_shared<RecordingQuonSdk>();
  auto reporterOfA = std::make_shared<LoggingCrashReporter>();
  ScreenShotManager* screenshotsOfA = a.In([&] {
    JavaHelper::ClassHandle("a.Sdk");
    QUON_US_SDK::SetNative(sdkOfA);
    BuglyUtil::SetReporter(reporterOfA);
    engine::Handheld::Vibrate();
    return engine::GameObject::Create("shots")->AddComponent<ScreenShotManager>();
  });
  b.In([&] {
    JavaHelper::ClassHandle("a.Sdk");
    // Client a has already looked up the same name. A count of 2 would mean shared records, and 0
    // would mean b was handed a's handle.
    EXPECT_EQ(FindsOf("a.Sdk"), 1) << "b looks the class up in its own Java runtime";
    EXPECT_NE(&QUON_US_SDK::native(), sdkOfA.get());
    EXPECT_NE(&BuglyUtil::reporter(), reporterOfA.get());
    EXPECT_EQ(engine::Handheld::vibrationCount(), 0);
    // Client a's manager is still alive here, so a null one shows that b does not reach it.
    EXPECT_EQ(ScreenShotManager::mgr().get(), nullptr);
  });
  a.In([&] {
    EXPECT_EQ(&QUON_US_SDK::native(), sdkOfA.get());
    EXPECT_EQ(&BuglyUtil::reporter(), reporterOfA.get());
    EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
    EXPECT_EQ(ScreenShotManager::mgr().get(), screenshotsOfA);
  });
}

}  // namespace
