// Every name docs/script-api.md documents resolves in a running script host,
// so that a documented name can never be missing. Each section of the page
// ends with a fenced `names` block, its machine-readable list:
//
//   Holmfast.Util .md5 .md5file          a class, then names relative to it
//   Holmfast.VersionCfg = <expression>   the sample object of a class
//   Holmfast.VersionCfg:ToString         read on the sample object
//   Holmfast.DownLoadMgr.allbyes=        write-only: reading it is the write-only error
//   -- a comment
//
// A name must read as a value other than nil. A block opened with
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
#include "script/ScriptHostFixture.h"

namespace {

using testing_support::ScriptHostFixture;

// A sample object (`subject = expression`) or a documented name, in the
// order the page gives them.
struct Entry {
  enum Kind { Sample, Value, Member, WriteOnly } kind;
  std::string subject;     // the class, or for a Value the whole expression
  std::string expression;  // Sample: its expression; Member: the member name
  std::string text() const {
    switch (kind) {
      case Member: return subject + ":" + expression;
      case WriteOnly: return subject + "=";
      default: return subject;
    }
  }
};

#ifdef HOLMFAST_DEBUG_CONSOLE
constexpr bool kConsoleBuiltIn = true;
#else
constexpr bool kConsoleBuiltIn = false;
#endif

struct Page {
  std::vector<Entry> entries;
  std::vector<std::string> sectionsWithoutNames;
};

std::string Trim(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

void ParseNamesLine(const std::string& line, std::string& subject, std::vector<Entry>& out) {
  if (auto eq = line.find(" = "); eq != std::string::npos) {
    out.push_back({Entry::Sample, Trim(line.substr(0, eq)), Trim(line.substr(eq + 3))});
    return;
  }
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    bool relative = word[0] == '.' || word[0] == ':';
    if (relative) word = subject + word;
    Entry e{Entry::Value, word, ""};
    if (word.back() == '=') {
      e.kind = Entry::WriteOnly;
      e.subject = word.substr(0, word.size() - 1);
    } else if (auto colon = word.find(':'); colon != std::string::npos) {
      e.kind = Entry::Member;
      e.subject = word.substr(0, colon);
      e.expression = word.substr(colon + 1);
      if (!relative) subject = e.subject;
    } else if (!relative) {
      subject = word;
    }
    out.push_back(e);
  }
}

// The names blocks of a page, and the `## ` sections that have none.
Page Parse(std::istream& in) {
  Page page;
  std::string line, heading, subject;
  bool inNames = false, inCode = false, sectionHasNames = true, skipping = false;
  auto endSection = [&] {
    if (!sectionHasNames) page.sectionsWithoutNames.push_back(heading);
  };
  while (std::getline(in, line)) {
    if (inNames) {
      if (Trim(line) == "```") {
        inNames = false;
      } else if (std::string t = Trim(line); !skipping && !t.empty() && !t.starts_with("--")) {
        ParseNamesLine(t, subject, page.entries);
      }
      continue;
    }
    if (line.starts_with("```")) {
      if (!inCode && (Trim(line) == "```names" || Trim(line) == "```names console")) {
        inNames = true;
        sectionHasNames = true;
        subject.clear();
        skipping = Trim(line) == "```names console" && !kConsoleBuiltIn;
      } else {
        inCode = !inCode;
      }
      continue;
    }
    if (!inCode && line.starts_with("## ")) {
      endSection();
      heading = line.substr(3);
      sectionHasNames = false;
    }
  }
  endSection();
  return page;
}

// Reads each name in the running state; one line per name that does not
// resolve, with what it read instead.
class DocumentedNamesTest : public ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua",
              "game = {} function game.Main(k) started = k .. ':0:0' end\n"
              "docSamples = {}\n"
              "function docCheck(get, writeOnly)\n"
              "  local ok, v = pcall(get)\n"
              "  if writeOnly then\n"
              "    if ok then return 'reads without the write-only error' end\n"
              "    return tostring(v):find('write-only', 1, true) and '' or tostring(v)\n"
              "  end\n"
              "  if not ok then return tostring(v) end\n"
              "  return v == nil and 'nil' or ''\n"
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
        if (e.kind == Entry::Member) {
          // The sample's own failure is reported once, not for each member.
          if (listed(failedSamples, e.subject)) continue;
          withoutSample = !listed(samples, e.subject);
          value = (withoutSample ? "(" + e.subject + ")" : "docSamples['" + e.subject + "']") + "." + e.expression;
        }
        found = Result("return docCheck(function() return " + value + " end, " +
                       (e.kind == Entry::WriteOnly ? "true" : "false") + ")");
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
      "Holmfast.VersionCfg:ToString :version :noSuchField\n"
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
            "  Holmfast.DownLoadMgr.taskFlag=: reads without the write-only error\n"
            "  UpdateBeat:Nothing: nil (read on UpdateBeat itself: it has no sample object)\n"
            "  Holmfast.Nothing (sample): names:1: attempt to index field 'Nothing' (a nil value)\n");
}

}  // namespace
