// The System tab's facts: the device's and the DPI come from the source the
// program hands in for its platform, the rest is read the same everywhere.
#include <gtest/gtest.h>

#include "debug/SystemFacts.h"
#include "engine/platform/MachineInfo.h"

namespace {

TEST(SystemFacts, TheDevicesFactsAreThePlatformSourcesAndUnknownWithoutOne) {
  Holmfast::SystemFacts unknown = Holmfast::SystemFacts::Read();
  EXPECT_EQ(unknown.deviceModel, "");
  EXPECT_EQ(unknown.deviceType, "");
  EXPECT_EQ(unknown.deviceUniqueIdentifier, "");
  EXPECT_EQ(unknown.dpi, 0);
  EXPECT_GT(unknown.processorCount, 0);

  engine::MachineInfo::SetSource([] { return engine::MachineFacts{"Pixel 8", "Handheld", "a1b2c3", 420}; });
  Holmfast::SystemFacts phone = Holmfast::SystemFacts::Read();
  EXPECT_EQ(phone.deviceModel, "Pixel 8");
  EXPECT_EQ(phone.deviceType, "Handheld");
  EXPECT_EQ(phone.deviceUniqueIdentifier, "a1b2c3");
  EXPECT_EQ(phone.dpi, 420);
  EXPECT_EQ(phone.processorCount, unknown.processorCount);
  engine::MachineInfo::SetSource({});
}

}  // namespace
