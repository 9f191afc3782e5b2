// The resource manager as the game's scripts use it, from a real Lua state
// started the way the player starts it, over real packed bundles.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "res/ResFixture.h"
#include "res/ResLoaderCoroutine.h"
#include "script/ScriptHostFixture.h"
#include "tools/pack/AssetBundleBuilder.h"

namespace {

using testing_support::ScriptHostFixture;

// `note` joins its arguments with spaces and `noted` joins the events with bars, so the C++ side
// can compare plain text: note("level", "scenes/town", false) is kept as "level scenes/town
// false". Counting with select('#') keeps nil arguments as well. What Main stores in globals is
// read by the tests after the start.
const char* kGame = R"(
events = {}
function note(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  events[#events + 1] = table.concat(parts, " ")
end
function noted() return table.concat(events, "|") end
layermgr = { OnLevelWasLoaded = function(name, failed) note("level", name, failed) end }
statistics = {
  ResLoadStart = function(path) note("start", path) end,
  ResLoadOver = function(path) note("over", path) end,
}
game = {}
function game.Main(startType)
  res = Holmfast.LuaHelper.GetResManager()
  -- Before the resource system is initialised every answer comes at once.
  early = res:LoadRes("ui/plain", "tip", false, function(name, obj) note("early", name, obj.name) end)
  earlyEx = res:LoadResEx("ui/plain", "tip", true, function(name, obj, p) note("earlyEx", name, obj.name, p) end, 7)
  silent = res:LoadRes("ui/plain", "tip", false, nil)
  res:LoadScene("scenes/town")
  earlyDepend = res:GetIsDependTexture("0")
  started = startType
end
)";

// Every test begins after game.Main has run but before the resource system is initialised; those
// that need bundles call Initialise first.
class ResourceManagerScriptTest : public ScriptHostFixture {
 protected:
  // The order matters: classes are registered before packing, and bundles and script are in place
  // before the player starts, since Main uses the resource manager straight away.
  void SetUp() override {
    Holmfast::AppConst::Settings().LoadOrilRes = false;
    Holmfast::RegisterHostClasses();  // the pack reads the templates against them
    engine::ClassRegistry::Instance().AddRegistrar(&res_test::RegisterIconHolder);
    auto tree = res_test::GameTree();
    // Added for the LoadPrefab test: one object template and one plain text, so that both a hit
    // and an asset of the wrong kind can be tried.
    tree["resources/Hud.template.json"] = R"({"name": "Hud", "children": [{"name": "bar"}]})";
    tree["resources/note.txt"] = "a note";
    for (auto& [path, content] : tree) dir.Write("assets/" + path, content);
    Holmfast::BuildAssetBundles(dir / "assets", dir / "app/StreamingAssets");
    // The built-in resources are read from the application data folder.
    std::filesystem::copy_file(dir / "app/StreamingAssets/resources.bundle3d", dir / "app/resources.bundle3d");
    Package({{"game.lua", kGame}});
    Start();
    ASSERT_TRUE(StartedWith("game"));
  }

  // The bars around both texts make only whole events match: "tip" is not found inside "early tip
  // GameObject".
  bool Noted(const std::string& event) {
    return ("|" + Eval("noted()") + "|").find("|" + event + "|") != std::string::npos;
  }
  // `res` is the global that Main stored. A failed initialisation would note "init false", and the
  // wait would run out.
  void Initialise() {
    Run("res:initialize(function(ok) note('init', ok) end)");
    ASSERT_TRUE(FramesUntil([&] { return Noted("init true"); }));
  }
};

TEST_F(ResourceManagerScriptTest, AnswersAtOnceBeforeInitialisation) {
  // No task is made before initialisation, so there is no id to return, only an empty string.
  EXPECT_EQ(Eval("early"), "");
  EXPECT_EQ(Eval("earlyEx"), "");
  EXPECT_EQ(Eval("silent"), "");
  // The object handed out carries the default name "GameObject", not the requested "tip", which
  // shows that nothing was looked up.
  EXPECT_TRUE(Noted("early tip GameObject"));
  EXPECT_TRUE(Noted("earlyEx tip GameObject 7"));
  EXPECT_TRUE(Noted("level scenes/town false")) << "a scene change before initialisation loads nothing";
  EXPECT_EQ(Eval("earlyDepend"), "false");
  // Two early loads and the scene report; the load with a nil function adds nothing and must not
  // raise an error.
  EXPECT_EQ(Eval("#events"), "3");
  EXPECT_EQ(ResMgr::ResLoaderCoroutine::Existing(), nullptr) << "nothing was loaded";
}

TEST_F(ResourceManagerScriptTest, LoadsReportStatisticsCallBackAndRelease) {
  Initialise();
  // In Lua the doubled backslash is a single one, so the first path also checks that the
  // statistics receive it as "ui/plain".
  Run(R"(
    res.statistics = true
    id = res:LoadResEx("ui\\plain", "tip", true, function(name, obj, p) note("loaded", name, obj.name, p); got = obj end, "param")
    loginId = res:LoadRes("ui/main", "login", false, function(name, obj) note("loaded", name, obj.name) end)
    empty = res:LoadRes("ui/plain", "", false, function(name, obj) note("empty", name, obj.name) end)
  )");
  // Numbering starts here: the calls made in Main used up no ids, and neither does the request
  // with the empty name, which is answered at once.
  EXPECT_EQ(Eval("id"), "0");
  EXPECT_EQ(Eval("loginId"), "1");
  EXPECT_EQ(Eval("empty"), "");
  // Two spaces, because the empty name stands between them.
  EXPECT_TRUE(Noted("empty  GameObject"));
  ASSERT_TRUE(FramesUntil([&] { return Noted("loaded login login"); })) << Eval("noted()");
  // Each load reports its start, then its end, then reaches its function.
  std::string events = Eval("noted()");
  for (const std::string& path : {std::string("ui/plain"), std::string("ui/main")}) {
    auto start = events.find("start " + path), over = events.find("over " + path);
    ASSERT_NE(start, std::string::npos) << events;
    ASSERT_NE(over, std::string::npos) << events;
    EXPECT_LT(start, over) << events;
  }
  EXPECT_LT(events.find("over ui/plain"), events.find("loaded tip tip param")) << events;
  EXPECT_LT(events.find("over ui/main"), events.find("loaded login login")) << events;
  EXPECT_EQ(Eval("res:GetIsDependTexture(loginId)"), "true");
  EXPECT_EQ(Eval("res:GetIsDependTexture(id)"), "false");

  // `got` is the clone made for the first task and is handed back with it. The second task was
  // given the asset itself, so it is released without an object.
  Run("res.statistics = false; res:UnLoadRes(id, got); res:UnLoadRes(loginId, nil)");
  // The script's variable still holds its wrapper after the release; only use of the object behind
  // it fails, as checked below.
  EXPECT_EQ(Eval("got == nil"), "false");
  ASSERT_TRUE(FramesUntil([&] { return ResMgr::ResLoaderCoroutine::Instance()->abCount() == 0; }));
  Frame();
  EXPECT_EQ(Eval("got.name"), "error") << "the clone was destroyed with its task";
  Run("again = res:LoadRes('ui/bag', 'bag', false, function(name) note('again', name) end)");
  ASSERT_TRUE(FramesUntil([&] { return Noted("again bag"); }));
  EXPECT_FALSE(Noted("start ui/bag")) << "statistics are off";
}

TEST_F(ResourceManagerScriptTest, SceneChangesReportToLayerManager) {
  Initialise();
  // Nothing is reported within the call itself, unlike before initialisation, when the answer came
  // at once.
  Run("res:LoadScene('scenes/cave')");
  EXPECT_FALSE(Noted("level scenes/cave false")) << "reported when the scene has loaded";
  ASSERT_TRUE(FramesUntil([&] { return Noted("level scenes/cave false"); }));
  Frame();
  EXPECT_NE(engine::GameObject::Find("CaveRoot"), nullptr);
  EXPECT_NE(engine::GameObject::Find("GameManager"), nullptr) << "the host object survives";
  // An unknown scene is reported as well, with true for failed, so the layer manager hears the end
  // of each change.
  Run("res:LoadScene('scenes/nowhere')");
  ASSERT_TRUE(FramesUntil([&] { return Noted("level scenes/nowhere true"); }));
}

TEST_F(ResourceManagerScriptTest, UtilLoadsPrefabsAndPrintsTheUsingState) {
  // Works without Initialise: the built-in bundle was copied to the data folder in SetUp. The
  // asset is found by its lower-case path, while the object keeps the name "Hud" from its
  // template.
  EXPECT_EQ(Eval("Holmfast.Util.LoadPrefab('resources/hud').name"), "Hud");
  EXPECT_EQ(Eval("Holmfast.Util.LoadPrefab('resources/note')"), "nil") << "not an object template";
  EXPECT_EQ(Eval("Holmfast.Util.LoadPrefab('resources/none')"), "nil");

  // With no loader in existence the call prints nothing, and the script goes on without an error.
  Run("Holmfast.Util.PrintResMgrUsingState()");
  EXPECT_FALSE(LoggedContaining(engine::LogType::Info, "Res using state")) << "no loader yet";
  Initialise();
  Run("res:LoadRes('ui/plain', 'tip', false, function() note('tip') end)");
  ASSERT_TRUE(FramesUntil([&] { return Noted("tip"); }));
  Run("Holmfast.Util.PrintResMgrUsingState()");
  EXPECT_TRUE(Logged(engine::LogType::Info, "Res using state\nall count:1\nui/plain.bundle3d\t\t\t\tusingCount:1\n"));
}

TEST_F(ResourceManagerScriptTest, StatisticsIsWriteOnlyAndTeardownIsLogged) {
  // pcall gives false because reading the property raises an error; the other tests only assign to
  // it.
  EXPECT_EQ(Eval("pcall(function() return res.statistics end)"), "false");
  engine::GameObject::Destroy(engine::GameObject::Find("GameManager"));
  // The frame lets the destruction take effect before the log is searched.
  Frame();
  EXPECT_TRUE(Logged(engine::LogType::Debug, "~ResourceManager was destroy!")) << "a leave-taking line";
}

}  // namespace
