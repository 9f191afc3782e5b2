#pragma once
// One real script state with every host class bound, on an engine with a
// manual clock, and the checks the engine-surface tests share: tables of
// Lua expressions and the text they give.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"

namespace testing_support {

// A Lua expression and the text tostring gives of it.
struct Case {
  std::string expression;
  std::string expected;
};

class ScriptStateFixture : public EngineFixture {
 protected:
  ScriptStateFixture() {
    Holmfast::RegisterHostClasses();
    state = std::make_unique<lua::State>();
    state->Start();
    Run(kHelpers);
  }
  ~ScriptStateFixture() override { state.reset(); }

  // Runs a chunk named "test"; a failure shows the chunk and the errors logged.
  void Run(const std::string& chunk) {
    ASSERT_TRUE(state->DoString(chunk, "test")) << chunk << "\n"
                                                << testing::PrintToString(Messages(engine::LogType::Error));
  }
  // tostring of a Lua expression, or "error: <message>".
  std::string Eval(const std::string& expression) {
    std::vector<engine::Variant> results;
    if (!state->DoString("local ok, v = pcall(function() return " + expression + " end)\n"
                         "return ok and tostring(v) or 'error: ' .. tostring(v)",
                         "eval", &results) ||
        results.empty())
      return "not an expression";
    return results[0].AsString();
  }
  void Expect(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }

  std::unique_ptr<lua::State> state;

 private:
  // f(x): a number with three decimals (no "-0.000"); v(vector): its
  // components so, whatever the vector's own tostring gives.
  static constexpr const char* kHelpers = R"lua(
function f(x)
  local s = string.format('%.3f', x)
  return s == '-0.000' and '0.000' or s
end
function v(a)
  local parts = {}
  for _, k in ipairs({'x', 'y', 'z', 'w'}) do
    if a[k] ~= nil then parts[#parts + 1] = f(a[k]) end
  end
  return table.concat(parts, ' ')
end
)lua";
};

}  // namespace testing_support
