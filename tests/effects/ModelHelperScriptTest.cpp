// Scripts dress a character: a model read from its text, a costume rebound
// to the base skeleton with Holmfast.ModelHelper, from a real Lua state.
#include <gtest/gtest.h>

#include "effects/ModelHelper.h"
#include "engine/anim/Model.h"
#include "script/ScriptHostFixture.h"

namespace {

class ModelHelperScriptTest : public testing_support::ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", "game = {} function game.Main(k) started = k end\n"}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }
};

// A base with bones hips and spine; a costume of the same skeleton whose
// mesh "coat" uses both.
constexpr const char* kModels = R"(
  local function model(name, withMesh)
    local text = '{"model": 1, "name": "' .. name .. '", "nodes": [{"name": "hips"}, {"name": "spine", "parent": 0}]'
    if withMesh then
      text = text .. ', "meshes": [{"node": 1, "positions": [0,0,0, 1,0,0, 0,1,0], "bones": [0, 1],'
        .. ' "joints": [0,0,0,0, 1,0,0,0, 1,0,0,0], "weights": [1,0,0,0, 1,0,0,0, 1,0,0,0],'
        .. ' "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]],'
        .. ' "subMeshes": [[0, 1, 2]]}]'
    end
    local parsed, reason = Engine.Model.Parse(text .. '}')
    assert(parsed, reason)
    return parsed:Instantiate()
  end
  base = model("Hero", false)
  costume = model("Coat", true)
  bones = { base.transform:Find("hips"), base.transform:Find("hips/spine") }
)";

TEST_F(ModelHelperScriptTest, ScriptsRebindACostumeToTheBaseBones) {
  Run(kModels);
  Run(R"(
    built = Holmfast.ModelHelper.BuildModel(base, costume, bones)
    costume:SetActive(false)
  )");
  EXPECT_EQ(Eval("#built"), "1");
  EXPECT_EQ(Eval("built[1].gameObject.name"), "spine");
  EXPECT_EQ(Eval("built[1].transform.parent == base.transform"), "true");
  EXPECT_EQ(Eval("built[1].bones[2] == bones[2]"), "true");
  EXPECT_EQ(Eval("built[1].rootBone == base.transform"), "true") << "the costume mesh had no root bone";
  EXPECT_EQ(Eval("Holmfast.ModelHelper.BuildModel(nil, costume, bones)"), "nil");
  EXPECT_EQ(Eval("Holmfast.ModelHelper.AddSkinnedMeshRendererToChild(base, 'spine') == built[1]"), "true");
  EXPECT_EQ(Eval("Engine.Model.Parse('{}')"), "nil");
}

}  // namespace
