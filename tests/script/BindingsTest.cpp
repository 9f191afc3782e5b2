/*
 * Checks what scripts get from the host's bound classes by evaluating Lua in a started host and
 * comparing the results as text. SetUp writes the entry script and a sample file before the host
 * starts. Two tests walk tables of expressions, each turned into a chunk that returns one string.
 * Work that is put off, such as a queued function or the destruction of an object, is checked only
 * after a frame has run.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "script/ScriptHostFixture.h"
#include "engine/core/Component.h"

using namespace Holmfast;
using testing_support::ScriptHostFixture;

namespace {

// Each line is a Lua expression over the bound classes and the text it must give.
struct Case {
  // The text is pasted between "return tostring(" and ")", so it must be an expression. Rows that
  // need statements wrap them in a function and call it on the spot. If several values result,
  // tostring uses the first.
  const char* expression;
  // Compared as text, so numbers and booleans are written as Lua prints them, such as "3" or
  // "true".
  const char* expected;
};

class BindingsTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", "game = {} function game.Main(k) started = k .. ':0:0' end"}});
    // The three bytes "abc" are what the md5file row relies on: its second result is the file's
    // size, 3.
    dir.Write("app/StreamingAssets/hello.txt", "abc");
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
  }
};

TEST_F(BindingsTest, ScriptsSeeTheHostClassesUnderTheirNames) {
  // The path is known only at run time, so it reaches the fixed table of expressions through a Lua
  // global.
  ASSERT_TRUE(lua()->DoString("helloPath = '" + dir / "app/StreamingAssets/hello.txt" + "'", "path"));
  // Some rows show a rule by their numbers. ViewNextVersion(2) raises the second part of 1.2.3 and
  // resets the third, giving 1.3.0, while part 3 gives 1.2.4. GetTimeString(3725) gives 62:05,
  // since 3725 is 62 * 60 + 5 and minutes are not carried into hours. The Chlxor row requires that
  // Encode changes the bytes and that Decode restores them.
  const std::vector<Case> cases = {
      {"Holmfast.Util.ApplicationPlatform", "2"},
      {"Holmfast.Util.IsResearchPlatform()", "true"},
      {"Holmfast.Util.IsAndroid()", "false"},
      {"Holmfast.Util.md5('abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"Holmfast.Util.md5(Engine.ByteArray.FromString('abc'))", "900150983cd24fb0d6963f7d28e17f72"},
      {"select(2, Holmfast.Util.md5file(helloPath))", "3"},
      {"Holmfast.Util.CompareVersion('1.9.0', '1.10.0')", "true"},
      {"Holmfast.Util.isHttps('HTTPS://x')", "true"},
      {"Holmfast.AppConst.AppName .. Holmfast.AppConst.ExtName", "Holmfast.bundle3d"},
      {"Holmfast.AppConst.GameFrameRate", "30"},
      {"Holmfast.GameManager.versionCfg.version", "1.0.0"},
      {"Holmfast.GameManager.IsAndroid64bit()", "true"},
      {"Holmfast.VersionCfg.Create('{\"version\":\"1.2.3\"}'):ViewNextVersion(2)", "1.3.0"},
      {"Holmfast.VersionCfg.New():ToString():sub(1, 19)", "{\"version\":\"0.0.0\","},
      {"(function() local b = Holmfast.BuildVersionCfg.New(); b.version = '1.2.3'; b:AddConfig(); "
       "return b:ViewNextVersion(3, false) .. '/' .. #b.config_list .. '/' .. b.config_list[1].version end)()",
       "1.2.4/1/1.2.3"},
      {"Holmfast.GlobalPath.GetSrcResPath()", "Assets/ResForPackage/"},
      {"Holmfast.GlobalPath.LocalExists('nothing')", "false"},
      {"(function() local b = Engine.ByteArray.FromString('hello'); Holmfast.Chlxor.Encode(b, 0, b.Length); "
       "local mid = b:ToString() ~= 'hello'; Holmfast.Chlxor.Decode(b, 0, b.Length); "
       "return tostring(mid) .. b:ToString() end)()",
       "truehello"},
      {"Holmfast.Chlxor.SetValid", "true"},
      {"Holmfast.ThreadMgr.maxThreads", "8"},
      {"Holmfast.Util.Int('42')", "42"},
      {"Holmfast.Util.CheckIsJson('{\"a\":1}')", "true"},
      {"Holmfast.Util.Decompress(Holmfast.Util.Compress(Engine.ByteArray.FromString('packed'))):ToString()", "packed"},
      {"Holmfast.GameTimer.GetTimeString(3725)", "62:05"},
      {"Engine.GameObject.Find('GameManager').name", "GameManager"},
      {"Holmfast.Util.FindRootObject('GameManager'):GetInstanceID() == Engine.GameObject.Find('GameManager'):GetInstanceID()",
       "true"},
  };
  for (const Case& c : cases) {
    std::vector<engine::Variant> results;
    std::string chunk = "return tostring(" + std::string(c.expression) + ")";
    // A row that does not run or returns nothing ends the test, because results[0] is read below.
    // A wrong value is only recorded, and the remaining rows still run.
    ASSERT_TRUE(lua()->lua()->DoString(chunk, "case", &results)) << c.expression;
    ASSERT_FALSE(results.empty()) << c.expression;
    EXPECT_EQ(results[0].AsString(), c.expected) << c.expression;
  }
}

TEST_F(BindingsTest, QueueMainThreadRunsAScriptFunctionInTheNextStep) {
  ASSERT_TRUE(lua()->DoString("Holmfast.ThreadMgr.QueueMainThread(function() queued = 'ran' end, 0)", "t"));
  // Still nil here, which proves that the function was queued and not called on the spot.
  EXPECT_EQ(Eval("queued"), "nil");
  Frame();
  EXPECT_EQ(Eval("queued"), "ran");
}

}  // namespace

namespace {

// Unnamed namespaces in one source file are the same namespace, so the fixture and Case from above
// can be used here.
TEST_F(BindingsTest, TransformsAreReachableAndReadAsDestroyedWithTheirObject) {
  auto* ui = engine::GameObject::Create("ui");
  auto* panel = engine::GameObject::Create("panel");
  auto* button = engine::GameObject::Create("button");
  panel->transform().SetParent(&ui->transform());
  button->transform().SetParent(&panel->transform());
  // The global keeps the transform across chunks, so the script still holds it once the object is
  // gone.
  ASSERT_TRUE(lua()->DoString("held = Engine.GameObject.Find('ui').transform", "hold"));
  // The hierarchy is ui, panel, button. childCount takes in direct children only, hence 1, while
  // GetAllTransform includes the starting transform, hence 3. In the last row a transform is
  // passed where a GameObject is expected; pcall catches the error and its first result, false, is
  // the text compared.
  const std::vector<Case> cases = {
      {"held:Find('panel/button').gameObject.name", "button"},
      {"held.childCount", "1"},
      {"Holmfast.Util.Child(held, 'panel/button').name", "button"},
      {"Holmfast.Util.Child(Engine.GameObject.Find('ui'), 'panel').name", "panel"},
      {"#Holmfast.Util.GetAllTransform(held)", "3"},
      {"held:GetChild(0).parent == held", "true"},
      {"pcall(Engine.GameObject.SetActive, held, false)", "false"},
  };
  for (const Case& c : cases) {
    std::vector<engine::Variant> results;
    ASSERT_TRUE(lua()->lua()->DoString("return tostring(" + std::string(c.expression) + ")", "case", &results))
        << c.expression;
    ASSERT_FALSE(results.empty()) << c.expression;
    EXPECT_EQ(results[0].AsString(), c.expected) << c.expression;
  }
  engine::GameObject::Destroy(ui);
  // Running a frame first means the check does not depend on Destroy taking effect immediately.
  Frame();
  // On an error pcall returns false and the message; select(2, ...) picks the message, which must
  // contain "destroyed".
  EXPECT_EQ(Eval("select(2, pcall(function() return held.childCount end)):find('destroyed') ~= nil"), "true");
}

}  // namespace
