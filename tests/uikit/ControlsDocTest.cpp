// The Lua examples of docs/ui.md's Controls section run in a real state on
// the page's screen: the section's first block (what the examples stand on),
// then each widget's example, which is then used the way its last comment
// says, by replayed input, and must print what that comment promises.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lua/LuaState.h"
#include "startup/Bindings.h"
#include "uikit/UiFixture.h"

namespace {

// Reads the Lua blocks of the documentation's Controls section, runs them in one Lua state and
// checks what they print when used. The reader sorts the blocks by heading; the fixture supplies
// the sprites, the host classes and the state. The test runs the opening block once, then takes
// each case in turn: run the example, step a frame, drop the prints made so far, replay the input
// and compare the new prints. Examples share globals, so after each case a fresh window replaces
// the one just used.
struct Examples {
  std::string preamble;                        // the section's block before its first widget
  std::map<std::string, std::string> widgets;  // "### Toggles" -> its first Lua block
};

Examples ReadControlsSection() {
  // A page that cannot be opened gives no lines and so an empty result, which the test reports as
  // a missing opening block.
  std::ifstream in(HOLMFAST_UI_DOC);
  Examples examples;
  std::string line, heading, block;
  // At most one of inLua and inOther is set at a time: the first while a block is being collected,
  // the second while a block is skipped.
  bool inSection = false, inLua = false, inOther = false;
  while (std::getline(in, line)) {
    if (inLua) {
      if (line == "```") {
        inLua = false;
        // Until a widget heading has been seen, a block belongs to the section's opening.
        std::string& into = heading.empty() ? examples.preamble : examples.widgets[heading];
        // The first block under a heading is kept and later ones are dropped.
        if (into.empty()) into = block;
      } else {
        block += line + "\n";
      }
      continue;
    }
    if (line.starts_with("```")) {
      if (inSection && !inOther && line == "```lua") {
        inLua = true;
        block.clear();
      } else {
        // The same branch opens and closes a skipped block, since both of its fences arrive here.
        // Lua blocks outside the section are skipped this way too.
        inOther = !inOther;
      }
      continue;
    }
    // A line inside a skipped block may begin with # signs without being a heading.
    if (inOther) continue;
    // Any other second-level heading ends the section. A "### " line does not match here, because
    // its third character is not a space.
    if (line.starts_with("## ")) inSection = line == "## Controls";
    else if (inSection && line.starts_with("### ")) heading = line;
  }
  return examples;
}

class ControlsDocTest : public ui_test::UiFixture {
 protected:
  ControlsDocTest() {
    // The page's atlas: its sprites are squares of a white texture.
    std::vector<uikit::UISpriteData> sprites;
    for (const char* name : {"box", "tick", "bar", "thumb"})
      sprites.push_back({.name = name, .width = 16, .height = 16, .borderLeft = 4, .borderBottom = 4,
                         .borderRight = 4, .borderTop = 4});
    Atlas("common atlas", sprites);
    Holmfast::RegisterHostClasses();
    lua = std::make_unique<lua::State>();
  }

  // Gives the Info messages in the order logged and empties the log, so the next call returns only
  // what was printed since.
  std::vector<std::string> TakePrints() {
    std::vector<std::string> prints;
    for (const auto& entry : log)
      if (entry.type == engine::LogType::Info) prints.push_back(entry.message);
    log.clear();
    return prints;
  }

  // One state serves all the examples, so globals set by the opening block stay visible to each of
  // them.
  std::unique_ptr<lua::State> lua;
};

TEST_F(ControlsDocTest, EachExampleRunsAndDoesWhatItSays) {
  const Examples page = ReadControlsSection();
  ASSERT_FALSE(page.preamble.empty()) << "no Lua block opens the Controls section of " HOLMFAST_UI_DOC;
  struct Case {
    std::string heading;
    std::function<void()> use;
    std::vector<std::string> prints;
  };
  const std::vector<Case> cases = {
      {"### Toggles", [&] { Click(-200, 0); Click(80, 0); }, {"remember me: false", "speed: fast"}},
      {"### Sliders, progress bars and scroll bars",
       [&] {
         // The click sets the volume, and the drag that follows takes the scroll bar down to the
         // end of the list; the prints must come in that order.
         Click(0, 100);
         MouseButton(true, 110, -60);
         MouseTo(110, -100);
         MouseTo(110, -250);
         MouseButton(false, 110, -250);
       },
       {"volume: 0.50", "the list's last line"}},
      {"### Text fields",
       [&] {
         Click(0, 0);
         // Injected events are handled by the next frame, so the text and the Return that submits
         // it arrive together.
         engine::Input::Inject(engine::InputEvent::Text("ann"));
         engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Return, true));
         engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Return, false));
         Frame();
       },
       {"hello, Ann"}},
      {"### The on-screen keyboard",
       [&] {
         // The platform must be Android before the click, since selecting the field is what brings
         // the keyboard up.
         engine::Application::SetPlatform(engine::RuntimePlatform::Android);
         Click(0, 0);
         engine::Input::Inject(engine::InputEvent::KeyboardText("hi"));
         engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Return, true));
         engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Return, false));
         Frame();
         // The handler would otherwise outlive this example in the shared state and could print
         // during a later one.
         ASSERT_TRUE(lua->DoString("Engine.TouchScreenKeyboard.onVisibilityChanged = nil", "quiet"));
         engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
       },
       {"keyboard up", "said: hi", "keyboard down"}},
      {"### Drop-down lists",
       [&] {
         Click(0, 0);
         // Each key is pressed and released within a frame of its own, so the highlight moves
         // twice before Return picks the item.
         for (auto key : {engine::KeyCode::DownArrow, engine::KeyCode::DownArrow, engine::KeyCode::Return}) {
           engine::Input::Inject(engine::InputEvent::Key(key, true));
           engine::Input::Inject(engine::InputEvent::Key(key, false));
           Frame();
         }
       },
       {"channel: party"}},
  };
  ASSERT_TRUE(lua->DoString(page.preamble, "preamble")) << page.preamble;
  for (const Case& c : cases) {
    auto example = page.widgets.find(c.heading);
    ASSERT_NE(example, page.widgets.end()) << c.heading << " has no Lua example";
    ASSERT_TRUE(lua->DoString(example->second, c.heading)) << example->second << testing::PrintToString(Messages(engine::LogType::Error));
    Frame();
    // What the example prints while it is being set up does not count as an answer to the input.
    TakePrints();
    c.use();
    EXPECT_EQ(TakePrints(), c.prints) << c.heading;
    // Several cases click at the same point, 0, 0, so the used window is switched off before the
    // next example builds its controls in a new one under the same global name.
    ASSERT_TRUE(lua->DoString("window:SetActive(false); window = Engine.GameObject.New('window'); window.layer = 5;"
                              "window.transform:SetParent(Engine.GameObject.Find('ui').transform, false);"
                              "window:AddComponent('UIPanel')",
                              "next window"));
  }
  EXPECT_EQ(Messages(engine::LogType::Error), std::vector<std::string>{});
  // A widget heading with a Lua block but no case here makes the counts differ, so a new example
  // on the page needs its own case.
  EXPECT_EQ(page.widgets.size(), cases.size()) << "every widget's example is run";
}

}  // namespace
