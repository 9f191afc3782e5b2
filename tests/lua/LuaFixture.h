#pragma once
// An engine on a manual clock with one Lua state bound to the test classes.
#include <memory>
#include <string>

#include "TestClasses.h"
#include "lua/LuaState.h"
#include "support/EngineFixture.h"

namespace luatest {

class LuaFixture : public testing_support::EngineFixture {
 protected:
  LuaFixture() {
    engine::ClassRegistry::Instance().AddRegistrar(&RegisterTestClasses);
    state = std::make_unique<lua::State>();
  }
  ~LuaFixture() override { state.reset(); }

  // Runs a chunk named "test".
  bool Run(const std::string& chunk) { return state->DoString(chunk, "test"); }
  // The value of a Lua expression; nil after an error.
  engine::Variant Eval(const std::string& expression) {
    std::vector<engine::Variant> results;
    if (!state->DoString("return " + expression, "test", &results) || results.empty()) return {};
    return results.front();
  }

  std::unique_ptr<lua::State> state;
};

}  // namespace luatest
