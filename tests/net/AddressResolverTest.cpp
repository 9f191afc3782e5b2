// The address resolver on its own: what its callers may rely on. Answers
// come from other threads, as the system resolver's do, and reach the
// caller on the main thread at a frame boundary, exactly once; a cancelled
// or outlived lookup reaches no one.
#include "net/AddressResolver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/EngineFixture.h"

namespace {

using engine::LogType;
using Holmfast::AddressResolver;

class AddressResolverTest : public testing_support::EngineFixture {
 protected:
  // A seam that keeps each lookup's answer function for the test to call.
  void Keep() {
    resolver.SetNameResolver([this](const std::string&, AddressResolver::ResolveDone done) {
      kept.push_back(std::move(done));
    });
  }
  // Answers the n-th lookup from a thread of its own and waits for it.
  void AnswerFromThread(std::size_t n, std::vector<std::string> addresses, int times = 1) {
    std::thread([&, n, addresses] {
      for (int i = 0; i < times; ++i) kept[n]({}, addresses);
    }).join();
  }

  struct Seen {
    bool ok = false;
    AddressResolver::ConnectInfo info;
    std::thread::id thread;
  };
  AddressResolver::Done Record() {
    return [this](bool ok, const AddressResolver::ConnectInfo& info) {
      seen.push_back({ok, info, std::this_thread::get_id()});
    };
  }

  AddressResolver resolver;
  std::vector<AddressResolver::ResolveDone> kept;
  std::vector<Seen> seen;
};

TEST_F(AddressResolverTest, AnAnswerFromAnotherThreadReachesTheCallerOnceOnTheMainThread) {
  Keep();
  const auto id = resolver.Lookup("game.test", Record());
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(resolver.Pending(id));
  AnswerFromThread(0, {"::1", "10.0.0.1", "10.0.0.2"}, /*times=*/2);  // a second answer counts for nothing
  EXPECT_TRUE(seen.empty());  // not before the frame boundary
  Frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(seen[0].info.ip, "10.0.0.2");
  EXPECT_EQ(seen[0].info.addressFamily, 2);
  EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
  EXPECT_EQ(Messages(LogType::Info),
            (std::vector<std::string>{"DnsHost ip:::1 AddressFamily:InterNetworkV6",
                                      "DnsHost ip:10.0.0.1 AddressFamily:InterNetwork",
                                      "DnsHost ip:10.0.0.2 AddressFamily:InterNetwork"}));
  EXPECT_FALSE(resolver.Pending(id));
  Frames(3);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(AddressResolverTest, TheTimeOutCountsRealTimeAndDropsTheLateAnswer) {
  Keep();
  resolver.timeoutSeconds = 2;
  resolver.Lookup("slow.test", Record());
  engine->SetTimeScale(0);  // game time stands still; real time does not
  for (int i = 0; i < 19; ++i) {
    Frame(0.1);
    resolver.Update(engine::Time::realtimeSinceStartup());  // what the manager's step does
  }
  EXPECT_TRUE(seen.empty());
  Frame(0.2);
  resolver.Update(engine::Time::realtimeSinceStartup());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(Messages(LogType::Error),
            (std::vector<std::string>{"name resolution of slow.test timed out after 2 s", "域名解析失败:slow.test"}));
  AnswerFromThread(0, {"10.0.0.1"});
  Frames(2);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_TRUE(Messages(LogType::Info).empty());
}

TEST_F(AddressResolverTest, ACancelledOrOutlivedLookupReachesNoOne) {
  Keep();
  const auto cancelled = resolver.Lookup("a.test", Record());
  resolver.Lookup("b.test", Record());
  resolver.Cancel(cancelled);
  AnswerFromThread(0, {"10.0.0.1"});
  AnswerFromThread(1, {"10.0.0.2"});
  Frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].info.ip, "10.0.0.2");

  // An answer on its way when the resolver goes is dropped with it.
  {
    AddressResolver gone;
    gone.SetNameResolver([](const std::string&, AddressResolver::ResolveDone done) {
      std::thread([done = std::move(done)] { done({}, {"10.0.0.3"}); }).join();
    });
    gone.Lookup("c.test", Record());
  }
  Frames(2);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(Messages(LogType::Info).size(), 1u);  // b.test's answer only
}

}  // namespace
