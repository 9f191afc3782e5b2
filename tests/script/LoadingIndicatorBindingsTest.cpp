// Scripts build and drive the loading indicator, Holmfast.TouchLoading, and
// its toolkit widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "script/ScriptHostFixture.h"
#include "ui/TouchLoading.h"
#include "uikit/text/UILabel.h"
#include "uikit/UISprite.h"
#include "engine/core/Component.h"

namespace {

using Holmfast::TouchLoading;
using testing_support::ScriptHostFixture;

// A Lua expression and the text it must evaluate to.
struct Case {
  std::string expression;
  std::string expected;
};

// The loading screen as a script lays it out: the indicator on "loading" and
// its four widgets on children, wired through the indicator's fields.
class LoadingIndicatorBindingsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    // Build leaves text, bar, icon, percent and loading as globals, which is how the tests reach
    // them from separate chunks. errorOf turns a failed call into its message and a successful one
    // into "no error", so that a refusal can be compared like any other value.
    Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end\n"
                          "function errorOf(f, ...) local ok, e = pcall(f, ...) return ok and 'no error' or e end\n"
                          "function Build()\n"
                          "  local root = Engine.GameObject.New('loading')\n"
                          "  local function widget(name, class)\n"
                          "    local o = Engine.GameObject.New(name); o.transform:SetParent(root.transform)\n"
                          "    return o:AddComponent(class)\n"
                          "  end\n"
                          "  text, bar = widget('text', 'UILabel'), widget('progress', 'UISprite')\n"
                          "  icon, percent = widget('icon', 'UISprite'), widget('percent', 'UILabel')\n"
                          "  loading = root:AddComponent('Holmfast.TouchLoading')\n"
                          "  loading.m_text, loading.m_progress = text, bar\n"
                          "  loading.m_icon, loading.m_progress_text = icon, percent\n"
                          "end\n"}});
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
    // Build needs the engine classes, so it runs once the host has started. Failing here skips the
    // test body, which would otherwise find no widgets.
    ASSERT_TRUE(lua()->DoString("Build()", "build"));
  }

  void Expect(const std::vector<Case>& cases) {
    // A mismatch does not stop the loop, and the expression is printed to tell which row failed.
    for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }
};

TEST_F(LoadingIndicatorBindingsTest, TheNewIndicatorIsTheInstanceAndHoldsItsWidgets) {
  TouchLoading* loading = TouchLoading::Instance().get();
  // The pointer is dereferenced right below, so a missing instance has to end the test here.
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->gameObject()->name(), "loading");
  ASSERT_NE(loading->m_text.get(), nullptr);
  EXPECT_EQ(loading->m_text->gameObject()->name(), "text");
  // Build sets neither m_iconStep nor m_iconCount, so these rows show the defaults. The step is
  // 0.1 in single precision, which Lua prints with 14 significant digits as 0.10000000149012.
  Expect({
      {"Holmfast.TouchLoading.Instance == loading", "true"},
      {"loading.m_text == text and loading.m_progress == bar", "true"},
      {"loading.m_icon == icon and loading.m_progress_text == percent", "true"},
      {"loading.m_iconStep", "0.10000000149012"},
      {"loading.m_iconCount", "7"},
      {"loading.gameObject.name", "loading"},
  });
}

TEST_F(LoadingIndicatorBindingsTest, SetFillsTheBarAndShowsTheCueAndThePercentage) {
  // The percentage is cut off, not rounded: 0.456 gives 45.6 and is shown as 45%. The fill amount
  // is rounded to thousandths in the check below so that float error does not matter.
  Run("loading:Set(0.456, 'Downloading')");
  Expect({
      {"math.floor(bar.fillAmount * 1000 + 0.5)", "456"},
      {"text.text", "Downloading"},
      {"percent.text", "45%"},
  });
  Run("loading:Set(1, 'Done')");
  Expect({{"bar.fillAmount", "1"}, {"percent.text", "100%"}});

  // Without a bar the chain stops at once: neither text changes.
  Run("loading.m_progress = nil; loading:Set(0.5, 'Unseen')");
  // Done and 100% are left over from the previous call to Set.
  Expect({{"text.text", "Done"}, {"percent.text", "100%"}, {"loading.m_progress", "nil"}});
}

TEST_F(LoadingIndicatorBindingsTest, TheIconCyclesThroughAsManyFramesAsScriptsSet) {
  // A frame of 0.1 is twice the step of 0.05, yet the icon moves on by just one picture per frame:
  // the expected names are run1, run2, run3 and not every second one.
  Run("loading.m_iconCount = 3; loading.m_iconStep = 0.05");
  std::vector<std::string> shown;
  // One frame more than the three pictures, so that the return to run1 is seen.
  for (int i = 0; i < 4; ++i) {
    Frame(0.1);
    shown.push_back(Eval("icon.spriteName"));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"run1", "run2", "run3", "run1"}));
}

TEST_F(LoadingIndicatorBindingsTest, AWidgetOfTheWrongKindIsRefusedAndADestroyedOneReadsNil) {
  // The assignments sit inside functions because an assignment is a statement and cannot be passed
  // to errorOf. Their messages start with the position in the chunk, eval:1. In the last row pcall
  // calls Set directly, so no Lua line precedes the message.
  Expect({
      {"errorOf(function() loading.m_text = bar end)",
       "eval:1: Holmfast.TouchLoading.m_text: UILabel expected, got UISprite"},
      {"errorOf(function() loading.m_iconCount = 'many' end)",
       "eval:1: Holmfast.TouchLoading.m_iconCount: number expected, got string"},
      {"errorOf(loading.Set, loading, 'half', 'cue')",
       "Holmfast.TouchLoading.Set: takes (number, string), got (string, string)"},
  });
  // This call leaves the percentage at 50%, the value the final check compares with.
  Run("loading:Set(0.5, 'Before'); Engine.GameObject.Destroy(text.gameObject)");
  Frame();
  // Set fills the bar first, then needs the text widget, and reaches the percentage last. With the
  // text destroyed, the bar moves to 0.25 but the percentage stays at 50%.
  Run("loading:Set(0.25, 'After')");
  Expect({{"loading.m_text", "nil"}, {"bar.fillAmount", "0.25"}, {"percent.text", "50%"}});
}

}  // namespace
