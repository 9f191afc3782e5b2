// Two clients in one process: each has its own bundle loader, its report
// switch and its request manager.
#include <gtest/gtest.h>

#include "res/ResLoaderCoroutine.h"
#include "res/ResLoaderMgr.h"
#include "support/ClientFixture.h"
#include "support/TestClient.h"

namespace {

class ResClientsTest : public testing_support::ClientFixture {
 protected:
  testing_support::TestClient a, b;
};

// Client a is set up first, b is then checked against it, and a is entered again at the end to
// show that b's loader and switch left its own alone.
TEST_F(ResClientsTest, EachClientHasItsOwnLoaderAndRequestManager) {
  ResMgr::ResLoaderCoroutine* loaderOfA = a.In([] {
    ResMgr::ResLoaderCoroutine::bStatistics() = true;
    return ResMgr::ResLoaderCoroutine::Instance();
  });
  // Only the address leaves the client, to be compared and never called through.
  Holmfast::ResLoaderMgr* managerOfA = a.In([] { return &Holmfast::ResLoaderMgr::Instance(); });
  b.In([&] {
    // Asked before Instance(), which would give b a loader of its own and hide one leaking from a.
    EXPECT_EQ(ResMgr::ResLoaderCoroutine::Existing(), nullptr);
    ResMgr::ResLoaderCoroutine* loaderOfB = ResMgr::ResLoaderCoroutine::Instance();
    ASSERT_NE(loaderOfB, nullptr);
    EXPECT_NE(loaderOfB, loaderOfA);
    EXPECT_FALSE(ResMgr::ResLoaderCoroutine::bStatistics());
    EXPECT_NE(&Holmfast::ResLoaderMgr::Instance(), managerOfA);
  });
  a.In([&] {
    EXPECT_EQ(ResMgr::ResLoaderCoroutine::Instance(), loaderOfA);
    EXPECT_TRUE(ResMgr::ResLoaderCoroutine::bStatistics());
  });
}

}  // namespace
