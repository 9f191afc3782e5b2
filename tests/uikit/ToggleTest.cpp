// Check boxes and radio groups driven by replayed clicks, frame by frame:
// their values, what onChange hears, the mark's fade, and toggles read
// from a template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Content.h"
#include "startup/Bindings.h"
#include "uikit/ControlsFixture.h"

namespace {

using controls_test::Toggle;
using uikit::UIToggle;

// Toggles made here report into one shared log, so a test sees the order of changes across several
// toggles as well as each toggle's own.
class ToggleTest : public controls_test::ControlsFixture {
 protected:
  // Each change as "<name>:on" or "<name>:off".
  void Listen(UIToggle* toggle) {
    // The name is read when the change fires, and both pointers are raw, so the toggle and the
    // fixture must outlive the callback.
    toggle->onChange = [this, toggle](bool on) { changes.push_back(toggle->gameObject()->name() + (on ? ":on" : ":off")); };
  }
  // Swapping empties the log, so each check sees only the changes since the previous call.
  std::vector<std::string> TakeChanges() {
    std::vector<std::string> taken;
    taken.swap(changes);
    return taken;
  }
  // Needs a toggle whose checkmark is set: the result of get() is dereferenced unchecked.
  float MarkAlpha(UIToggle* toggle) { return toggle->checkmark.get()->alpha(); }

  std::vector<std::string> changes;
};

TEST_F(ToggleTest, ACheckBoxFlipsOnEachClickAndSaysSo) {
  UIToggle* box = Toggle(panel->gameObject(), atlas, "remember", {});
  // With no fade, the mark's alpha is exactly 0 or 1 once the click's frames have run.
  box->duration = 0;
  Listen(box);
  Frame();
  EXPECT_FALSE(box->value());
  EXPECT_EQ(MarkAlpha(box), 0) << "off: the mark is hidden";
  Click(5, 5);
  EXPECT_TRUE(box->value());
  EXPECT_EQ(MarkAlpha(box), 1);
  Click(-5, -5);
  EXPECT_FALSE(box->value());
  Click(50, 50);  // beside it
  EXPECT_FALSE(box->value());
  EXPECT_EQ(TakeChanges(), (std::vector<std::string>{"remember:on", "remember:off"}));
}

TEST_F(ToggleTest, ARadioGroupKeepsOneOptionOn) {
  struct Case {
    std::string name;
    bool optionCanBeNone;
    std::vector<float> clicks;  // x of each click: the options stand at -40, 0 and 40
    std::vector<std::string> changes;
    std::string on;             // the option on at the end, "" for none
  };
  // Where the choice moves, the old option's "off" comes before the new one's "on". In the third
  // case, a starts on: the click at 40 gives a:off, c:on, and the click at 0 gives c:off, b:on.
  const std::vector<Case> cases = {
      {"a click moves the choice", false, {0}, {"a:off", "b:on"}, "b"},
      {"the one that is on stays on", false, {-40}, {}, "a"},
      {"each click moves it on", false, {40, 0}, {"a:off", "c:on", "c:off", "b:on"}, "b"},
      {"or may leave none on", true, {-40}, {"a:off"}, ""},
  };
  for (const Case& c : cases) {
    engine::GameObject* window = controls_test::Object(panel->gameObject(), "window");
    std::vector<UIToggle*> options;
    for (const char* name : {"a", "b", "c"}) {
      // The size is read before the push, so it runs 0, 1, 2 and x becomes -40, 0, 40. The final 7
      // is the group that GetActiveToggle(7) asks about.
      UIToggle* option = Toggle(window, atlas, name, {-40.0f + 40 * options.size(), 0, 0}, 7);
      option->optionCanBeNone = c.optionCanBeNone;
      Listen(option);
      options.push_back(option);
    }
    // Set before the first frame, when the toggle starts. No case expects "a:on", so this start
    // must stay silent.
    options[0]->startsActive = true;
    Frame();
    EXPECT_EQ(UIToggle::GetActiveToggle(7), options[0]) << c.name;
    for (float x : c.clicks) Click(x, 0);
    EXPECT_EQ(TakeChanges(), c.changes) << c.name;
    UIToggle* on = UIToggle::GetActiveToggle(7);
    EXPECT_EQ(on ? on->gameObject()->name() : "", c.on) << c.name;
    // Counts the options themselves, since GetActiveToggle names one option and would not reveal a
    // second left on.
    int count = 0;
    for (UIToggle* option : options) count += option->value();
    EXPECT_EQ(count, c.on.empty() ? 0 : 1) << c.name;
    // Each case reuses group 7 and the same positions, so the old options must be gone before the
    // next window is built. The frame lets the destruction finish, and the pointers in options are
    // dead after it.
    engine::GameObject::Destroy(window);
    Frame();
  }
}

TEST_F(ToggleTest, TheStartingStateShowsAtOnceAndLaterChangesFade) {
  UIToggle* box = Toggle(panel->gameObject(), atlas, "box", {});
  box->SetValue(true);  // before it starts: its starting state
  box->duration = 0.5f;
  // Listening begins after SetValue, so the empty list checked below speaks for the first frame,
  // in which the box starts.
  Listen(box);
  Frame();
  EXPECT_TRUE(box->value());
  EXPECT_EQ(MarkAlpha(box), 1);
  EXPECT_TRUE(TakeChanges().empty()) << "the starting state is told to nobody";
  // The change is expected before another frame runs: onChange fires inside SetValue, while the
  // mark fades afterwards.
  box->SetValue(false);
  EXPECT_EQ(TakeChanges(), std::vector<std::string>{"box:off"});
  std::vector<float> alphas;
  // Each frame is 0.125 of a 0.5 second fade, a quarter of the way: 0.75, 0.5, 0.25, then 0.
  for (int frame = 0; frame < 4; ++frame) {
    Frame(0.125);
    alphas.push_back(MarkAlpha(box));
  }
  EXPECT_NEAR(alphas[0], 0.75f, 1e-4f);
  EXPECT_NEAR(alphas[1], 0.5f, 1e-4f);
  EXPECT_NEAR(alphas[3], 0.0f, 1e-4f);
}

TEST_F(ToggleTest, ATemplateAuthorsTheGroupTheStartAndTheMark) {
  // Comes before the template is read, because the template names its components by type.
  Holmfast::RegisterHostClasses();
  auto authored = engine::ReadObjectTemplate(R"({"name": "options", "layer": 5, "children": [
    {"name": "low", "layer": 5, "components": [
      {"type": "UISprite", "fields": {"width": 20, "height": 20}}, {"type": "UICollider"},
      {"type": "UIToggle", "fields": {"group": 3, "duration": 0, "checkmark": {"object": "low/mark", "type": "UIWidget"}}}],
     "children": [{"name": "mark", "layer": 5, "components": [{"type": "UISprite"}]}]},
    {"name": "high", "layer": 5, "position": [40, 0, 0], "components": [
      {"type": "UISprite", "fields": {"width": 20, "height": 20}}, {"type": "UICollider"},
      {"type": "UIToggle", "fields": {"group": 3, "startsActive": true}}]}]})",
                                               {});
  engine::GameObject* copy = engine::GameObject::Instantiate(*authored, &panel->transform());
  Frame();
  auto* low = copy->transform().Find("low")->gameObject()->GetComponent<UIToggle>();
  auto* high = copy->transform().Find("high")->gameObject()->GetComponent<UIToggle>();
  EXPECT_EQ(UIToggle::GetActiveToggle(3), high);
  EXPECT_EQ(low->checkmark.get(), copy->transform().Find("low/mark")->gameObject()->GetComponent<uikit::UIWidget>())
      << "the mark is the copy's own";
  EXPECT_EQ(MarkAlpha(low), 0);
  // The origin falls in low's 20x20 square, while high, centred at 40, begins at x 30.
  Click(0, 0);
  EXPECT_TRUE(low->value());
  EXPECT_FALSE(high->value());
  EXPECT_EQ(MarkAlpha(low), 1);
}

}  // namespace
