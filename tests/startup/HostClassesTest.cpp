// The start-up's list of classes as scripts see it: each class under a name
// of its own, and a class nested in another described after it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/reflect/ClassRegistry.h"
#include "startup/Bindings.h"

namespace {

TEST(HostClasses, EveryClassIsRegisteredOnceUnderItsOwnName) {
  Holmfast::RegisterHostClasses();
  const auto& classes = engine::ClassRegistry::Instance().classes();
  ASSERT_FALSE(classes.empty());
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const engine::ClassInfo& info = *classes[i];
    auto [earlier, added] = seen.emplace(info.fullName, i);
    EXPECT_TRUE(added) << info.fullName << " is registered twice; scripts see only one of them";
    EXPECT_EQ(engine::ClassRegistry::Instance().Find(info.fullName), &info) << info.fullName;
  }
}

TEST(HostClasses, AClassNestedInAnotherIsRegisteredAfterIt) {
  // The binding makes the outer class's table first: scripts reach the inner one as Outer.Inner.
  Holmfast::RegisterHostClasses();
  const auto& classes = engine::ClassRegistry::Instance().classes();
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < classes.size(); ++i) index.emplace(classes[i]->fullName, i);
  int nested = 0;
  for (std::size_t i = 0; i < classes.size(); ++i) {
    auto outer = index.find(classes[i]->ns);
    if (outer == index.end()) continue;
    ++nested;
    EXPECT_LT(outer->second, i) << classes[i]->fullName << " is registered before " << classes[i]->ns;
  }
  EXPECT_GT(nested, 0) << "no nested class found: the check checks nothing";
}

}  // namespace
