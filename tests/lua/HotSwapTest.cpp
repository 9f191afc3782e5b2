// Changed scripts swapped into a running state: a module's table and the
// tables in it keep their identity and take the new functions and values,
// the new functions keep the old locals, a script run for its globals is
// merged into them, a script whose top level fails changes nothing, and one
// never loaded is left for later.
#include <gtest/gtest.h>

#include <map>

#include "LuaFixture.h"
#include "lua/HotSwap.h"

namespace {

// These tests load Lua scripts into a running state, replace their source with lua::HotSwap and
// check what survives. The constructor installs a loader that reads the files map, so require and
// DoFile see whatever source a test has stored there. Swap writes the new text into that map and
// passes the same text to HotSwap, so a later load agrees with the swap. A test sets up state
// first, then swaps, then reads the result back through Text.
class HotSwapTest : public luatest::LuaFixture {
 protected:
  HotSwapTest() {
    state->SetLoader([this](std::string_view name) -> std::optional<std::string> {
      std::string file(name);
      // The suffix goes on only where it is missing, so 'ui/shop/item' from require and 'game.lua'
      // from DoFile both match keys that end in .lua.
      if (!file.ends_with(".lua")) file += ".lua";
      auto it = files.find(file);
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  }

  lua::SwapOutcome Swap(const std::string& path, const std::string& source) {
    files[path] = source;
    return lua::HotSwap(*state, {{path, source}});
  }

  std::string Text(const std::string& expression) { return Eval(expression).AsString(); }

  std::map<std::string, std::string> files;
};

// A shop module: a local count of what was bought, a table of settings, a
// function that reports.
constexpr const char* kShopOne = R"(
local M = { settings = { currency = "gold" }, title = "Shop" }
local bought = 0
function M.buy() bought = bought + 1 return bought end
function M.report() return "one " .. bought .. " " .. M.settings.currency end
return M
)";

// Its buy adds 10 instead of 1, which tells new code over the old count from a plain restart.
// prefix is a local the first source does not have.
constexpr const char* kShopTwo = R"(
local M = { settings = { currency = "gems", tax = 2 }, title = "Shop!" }
local bought = 0
local function prefix() return "two" end
function M.buy() bought = bought + 10 return bought end
function M.report() return prefix() .. " " .. bought .. " " .. M.settings.currency .. " " .. M.settings.tax end
function M.added() return "new" end
return M
)";

TEST_F(HotSwapTest, AModuleKeepsItsTablesAndLocalsAndTakesTheNewFunctionsAndValues) {
  files["ui/shop/item.lua"] = kShopOne;
  // Two buys leave bought at 2. settings is a second reference to the nested table, held outside
  // the module.
  ASSERT_TRUE(Run("shop = require('ui.shop.item') settings = shop.settings shop.buy() shop.buy() shop.extra = 7"));
  ASSERT_EQ(Text("shop.report()"), "one 2 gold");

  const auto outcome = Swap("ui/shop/item.lua", kShopTwo);
  EXPECT_EQ(outcome.swapped, (std::vector<std::string>{"ui.shop.item"}));
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_EQ(Text("tostring(shop == require('ui.shop.item'))"), "true") << "the returned table keeps its identity";
  EXPECT_EQ(Text("tostring(settings == shop.settings)"), "true") << "and so does a table in it";
  EXPECT_EQ(Text("shop.report()"), "two 2 gems 2") << "new functions over the old count, with a new helper";
  // The kept count 2 plus the new step 10 gives 12; a fresh local would give 10.
  EXPECT_EQ(Text("tostring(shop.buy())"), "12");
  EXPECT_EQ(Text("shop.title .. ' ' .. shop.added() .. ' ' .. shop.extra"), "Shop! new 7")
      << "new values and keys come in; a key only the game set stays";
}

TEST_F(HotSwapTest, AScriptRunForItsGlobalsIsMergedIntoThem) {
  files["game.lua"] = "game = { screen = 'login' } local clicks = 0\n"
                      "function game.Click() clicks = clicks + 1 return 'one ' .. clicks end";
  ASSERT_TRUE(state->DoFile("game.lua"));
  ASSERT_TRUE(Run("held = game game.screen = 'shop' game.Click()"));

  // The new source assigns a new empty table to game, so held == game holds only if the old table
  // is kept and filled.
  const auto outcome = Swap("game.lua", "game = {} local clicks = 0\n"
                                        "function game.Click() clicks = clicks + 1 return 'two ' .. clicks end");
  EXPECT_EQ(outcome.swapped, (std::vector<std::string>{"game"}));
  EXPECT_EQ(Text("tostring(held == game)"), "true");
  EXPECT_EQ(Text("game.screen"), "shop") << "the open screen stays: the new top level does not set it";
  // clicks was 1 before the swap, so the new function continues at 2.
  EXPECT_EQ(Text("game.Click()"), "two 2");
}

TEST_F(HotSwapTest, AScriptWhoseTopLevelFailsChangesNothing) {
  files["ui/shop/item.lua"] = kShopOne;
  ASSERT_TRUE(Run("shop = require('ui.shop.item') shop.buy()"));
  // The error comes after the new report is defined, so a swap applied too early would answer
  // 'bad'.
  const auto outcome = Swap("ui/shop/item.lua", "local M = {} function M.report() return 'bad' end error('no shop today')");
  EXPECT_TRUE(outcome.swapped.empty());
  ASSERT_EQ(outcome.errors.size(), 1u);
  EXPECT_NE(outcome.errors[0].find("ui/shop/item.lua"), std::string::npos) << outcome.errors[0];
  EXPECT_NE(outcome.errors[0].find("no shop today"), std::string::npos) << outcome.errors[0];
  EXPECT_EQ(Text("shop.report()"), "one 1 gold");
}

TEST_F(HotSwapTest, AScriptNeverLoadedIsLeftForWhenItIs) {
  const auto outcome = Swap("ui/later.lua", "ran = true return {}");
  // Not being loaded is no failure: the script is listed neither as swapped nor as an error.
  EXPECT_TRUE(outcome.swapped.empty());
  EXPECT_TRUE(outcome.errors.empty());
  EXPECT_TRUE(Eval("ran").isNil()) << "its top level did not run";
}

}  // namespace
