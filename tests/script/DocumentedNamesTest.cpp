// Every name docs/script-api.md documents resolves in a running script host,
// so that a documented name can never be missing. Each section of the page
// ends with a fenced `names` block, its machine-readable list:
//
//   Holmfast.Util .md5 .md5file          a class, then names relative to it
//   Holmfast.VersionCfg = <expression>   the sample object of a class
//   Holmfast.VersionCfg:ToString         read on the sample object
//   Holmfast.DownLoadMgr.allbyes=        write-only: reading it is the write-only error
//   UIButton.current?                    may read nil, but without an error
//   -- a comment
//
// A name must read as a value other than nil, unless it ends in "?". A block opened with
// "```names console" lists names of the debug console, read only in a
// client built with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/reflect/ObjectConversion.h"
#include "engine/render/Texture2D.h"
#include "uikit/input/UICamera.h"
#include "script/ScriptHostFixture.h"
#include "support/DocNames.h"

namespace {

using testing_support::ScriptHostFixture;
using Entry = testing_support::DocName;
using Page = testing_support::DocNamesPage;

#ifdef HOLMFAST_DEBUG_CONSOLE
constexpr bool kConsoleBuiltIn = true;
#else
constexpr bool kConsoleBuiltIn = false;
#endif

Page Parse(std::istream& in) { return testing_support::ParseDocNames(in, kConsoleBuiltIn); }


// Reads each name in the running state; one line per name that does not
// resolve, with what it read instead.
class DocumentedNamesTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua",
              "game = {} function game.Main(k) started = k .. ':0:0' end\n"
              "docSamples = {}\n"
              "function docCheck(get, writeOnly, mayBeNil)\n"
              "  local ok, v = pcall(get)\n"
              "  if writeOnly then\n"
              "    if ok then return 'reads without the write-only error' end\n"
              "    return tostring(v):find('write-only', 1, true) and '' or tostring(v)\n"
              "  end\n"
              "  if not ok then return tostring(v) end\n"
              "  return v == nil and not mayBeNil and 'nil' or ''\n"
              "end\n"}});
    // What scripts can only get by waiting: an image downloaded the way they download one.
    std::vector<std::uint8_t> png = engine::Texture2D(1, 1, {255, 0, 0, 255}).EncodeToPNG();
    dir.Write("image.png", std::string(png.begin(), png.end()));
    Start();
    ASSERT_TRUE(StartedWith("game:0:0"));
    ASSERT_TRUE(lua()->DoString("given = {}\nHolmfast.Util.DownLoadTexture2D('file://" + dir / "image.png" +
                                    "', '', function(ok, texture) given.texture = texture end)",
                                "given"));
    ASSERT_TRUE(FramesUntil([&] { return Eval("given.texture") != "nil"; }));
    // A loaded bundle, which scripts get from the resource manager.
    const std::string text = "hello", manifest = "{\"bundles\": {}}";
    auto bundle = std::make_shared<engine::AssetBundle>(
        "doc/sample.bundle3d",
        engine::AssetBundle::Entries{
            {"greeting", {engine::AssetKind::Text, {text.begin(), text.end()}}},
            {"AssetBundleManifest", {engine::AssetKind::Manifest, {manifest.begin(), manifest.end()}}}});
    ASSERT_TRUE(lua()->DoString("function giveDoc(key, value) given[key] = value end", "given"));
    lua()->CallFunction("giveDoc", {engine::Variant("bundle"), engine::Variant(engine::MakeHandle(bundle))});
    // A pointer, which scripts see only during a UI event (UICamera.currentTouch).
    lua()->CallFunction("giveDoc", {engine::Variant("touch"),
                                    engine::Variant(engine::MakeHandle(std::make_shared<uikit::UICamera::Touch>(3)))});
  }

  std::string Result(const std::string& chunk) {
    std::vector<engine::Variant> results;
    if (!lua()->lua()->DoString(chunk, "names", &results) || results.empty()) return "not a Lua expression";
    return results[0].AsString();
  }

  std::string Check(const Page& page) {
    std::string problems;
    for (const std::string& heading : page.sectionsWithoutNames)
      problems += "  section \"" + heading + "\" has no names block\n";
    std::vector<std::string> samples, failedSamples;
    auto listed = [](const std::vector<std::string>& list, const std::string& subject) {
      return std::find(list.begin(), list.end(), subject) != list.end();
    };
    for (const Entry& e : page.entries) {
      std::string found;
      bool withoutSample = false;
      if (e.kind == Entry::Sample) {
        found = Result("local ok, v = pcall(function() return " + e.expression + " end)\n"
                       "if not ok then return tostring(v) end\n"
                       "docSamples['" + e.subject + "'] = v\n"
                       "return v == nil and 'nil' or ''");
        (found.empty() ? samples : failedSamples).push_back(e.subject);
      } else {
        std::string value = e.subject;
        if (!e.expression.empty()) {  // a member, read (or written) on the sample
          // The sample's own failure is reported once, not for each member.
          if (listed(failedSamples, e.subject)) continue;
          withoutSample = !listed(samples, e.subject);
          // Indexed with a string: a member may be named as a Lua keyword ("end").
          value = (withoutSample ? "(" + e.subject + ")" : "docSamples['" + e.subject + "']") + "[\"" +
                  e.expression + "\"]";
        }
        found = Result("return docCheck(function() return " + value + " end, " +
                       (e.kind == Entry::WriteOnly ? "true" : "false") + ", " + (e.mayBeNil ? "true" : "false") + ")");
      }
      if (found.empty()) continue;
      problems += "  " + e.text() + (e.kind == Entry::Sample ? " (sample)" : "") + ": " + found;
      if (withoutSample) problems += " (read on " + e.subject + " itself: it has no sample object)";
      problems += "\n";
    }
    return problems;
  }
};

TEST_F(DocumentedNamesTest, EveryNameOfTheScriptApiPageResolves) {
  std::ifstream doc(HOLMFAST_SCRIPT_API_DOC);
  ASSERT_TRUE(doc) << HOLMFAST_SCRIPT_API_DOC;
  Page page = Parse(doc);
  ASSERT_FALSE(page.entries.empty()) << "no names blocks found";
  EXPECT_EQ(Check(page), "") << "docs/script-api.md documents names a running host lacks";
}

TEST_F(DocumentedNamesTest, TheCheckNamesWhatIsMissing) {
  std::istringstream doc(
      "intro\n"
      "## Holmfast.Util\n"
      "```lua\n"
      "## not a heading inside code\n"
      "```\n"
      "```names\n"
      "-- a comment\n"
      "Holmfast.Util .md5 .NoSuchOperation\n"
      "Holmfast.VersionCfg = Holmfast.VersionCfg.New()\n"
      "Holmfast.VersionCfg:ToString :version :noSuchField :version=\n"
      "UIButton.current? Holmfast.Nothing.either?\n"
      "Holmfast.DownLoadMgr .allbyes= .taskFlag=\n"
      "UpdateBeat:Add :Nothing\n"
      "Holmfast.Nothing = Holmfast.Nothing.New()\n"
      "Holmfast.Nothing:Unseen\n"
      "```\n"
      "## Without names\n"
      "Only prose.\n");
  EXPECT_EQ(Check(Parse(doc)),
            "  section \"Without names\" has no names block\n"
            "  Holmfast.Util.NoSuchOperation: nil\n"
            "  Holmfast.VersionCfg:noSuchField: nil\n"
            "  Holmfast.VersionCfg:version=: reads without the write-only error\n"
            "  Holmfast.Nothing.either: names:1: attempt to index field 'Nothing' (a nil value)\n"
            "  Holmfast.DownLoadMgr.taskFlag=: reads without the write-only error\n"
            "  UpdateBeat:Nothing: nil (read on UpdateBeat itself: it has no sample object)\n"
            "  Holmfast.Nothing (sample): names:1: attempt to index field 'Nothing' (a nil value)\n");
}

}  // namespace
