// The Lua examples of the script API page's sections on the engine's
// surface (transforms, values, Mathf, Random, Time) run as they are written,
// in a real state; their asserts are the checks. So is the example of
// docs/ui.md that scales a popup.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptStateFixture.h"

namespace {

using testing_support::ScriptStateFixture;

// The ```lua blocks of a Markdown page, each with the `## ` section it is in.
std::vector<std::pair<std::string, std::string>> LuaBlocks(const char* path) {
  std::ifstream in(path);
  std::vector<std::pair<std::string, std::string>> blocks;
  std::string line, heading, code;
  bool inLua = false, inOther = false;
  while (std::getline(in, line)) {
    const std::string trimmed =
        line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    if (inLua) {
      if (trimmed == "```") {
        blocks.emplace_back(heading, code);
        inLua = false;
      } else {
        code += line + "\n";
      }
    } else if (trimmed.starts_with("```")) {
      if (!inOther && trimmed == "```lua") {
        inLua = true;
        code.clear();
      } else {
        inOther = !inOther;
      }
    } else if (!inOther && line.starts_with("## ")) {
      heading = line.substr(3);
    }
  }
  return blocks;
}

class DocumentedExamplesTest : public ScriptStateFixture {
 protected:
  // Runs every example of the section, in order, in this state.
  void RunSection(const std::vector<std::pair<std::string, std::string>>& blocks, const std::string& section) {
    int ran = 0;
    for (const auto& [heading, code] : blocks) {
      if (heading != section) continue;
      ++ran;
      EXPECT_TRUE(state->DoString(code, section)) << section << ":\n"
                                                  << code << testing::PrintToString(Messages(engine::LogType::Error));
    }
    EXPECT_GT(ran, 0) << "no Lua example in the section \"" << section << "\"";
  }
};

TEST_F(DocumentedExamplesTest, TheEngineSurfaceSectionsRunAsWritten) {
  const auto blocks = LuaBlocks(HOLMFAST_SCRIPT_API_DOC);
  ASSERT_FALSE(blocks.empty()) << HOLMFAST_SCRIPT_API_DOC;
  for (const char* section :
       {"Engine.Transform: position, rotation, scale and movement",
        "Value types: Engine.Vector2, Engine.Vector3, Engine.Vector4", "Engine.Quaternion",
        "Engine.Color, Engine.Rect, Engine.Bounds", "Engine.Mathf", "Engine.Random", "Engine.Time, Engine.Application"})
    RunSection(blocks, section);
}

TEST_F(DocumentedExamplesTest, TheUiPagesPopupIsScaledAndTweened) {
  Run("local ui = Engine.GameObject.New('ui')\n"
      "local popup = Engine.GameObject.New('popup'); popup.transform:SetParent(ui.transform)\n"
      "popup:AddComponent('UISprite')");
  RunSection(LuaBlocks(HOLMFAST_UI_DOC), "Layout and motion");
  EXPECT_EQ(Eval("v(Engine.GameObject.Find('ui/popup').transform.localScale)"), "0.800 0.800 1.000");
  Frames(10, 0.05);
  EXPECT_EQ(Eval("v(Engine.GameObject.Find('ui/popup').transform.localScale)"), "1.000 1.000 1.000")
      << "scaled to 0.8, then tweened back to 1";
}

}  // namespace
