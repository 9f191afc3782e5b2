#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "patch/BuildVersionCfg.h"
#include "patch/UtilVersion.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using Holmfast::BuildVersionCfg;
using Holmfast::NumberFormatError;
using Holmfast::RecordParseError;
using testing_support::TempDir;
using Entry = BuildVersionCfg::BuildVersionConfig;

namespace {

// Compared character by character with the saved line, so the order of the members and the type of
// each value count: soft_version is the text "0", while channel_id is the number 0. Of the flags,
// is_build alone starts out true.
constexpr const char* kDefaultEntry =
    R"({"version":"0.0.0","platform_type":1,"package_name":"","channel_id":0,"chanel_name":"",)"
    R"("soft_version":"0","bugly_appid":"","jpush_app_key":"","server_info_url":"","server_info_channel":0,)"
    R"("is_editor":false,"is_build":true,"is_debug":false,"is_build_add":false,"is_update_soft_version":false,)"
    R"("nick_name":""})";

// A record at `version` with `entries` default entries.
BuildVersionCfg Record(const std::string& version, int entries = 0) {
  BuildVersionCfg record;
  for (int i = 0; i < entries; ++i) record.AddConfig();
  // Comes after the entries are added, so that SetVersion passes the version on to them as well.
  record.SetVersion(version);
  return record;
}

// Plain functions, so that their addresses can stand in the table of cases. A null source means
// that no server is asked, while a source that returns nullopt was asked and had no answer.
std::optional<std::string> Server571() { return "5.7.1"; }
std::optional<std::string> ServerTwoParts() { return "5.7"; }
std::optional<std::string> ServerFourParts() { return "5.7.1.0"; }
std::optional<std::string> NoServer() { return std::nullopt; }

// --- stepping ---

struct Step {
  const char* version;
  // An int rather than the std::uint8_t that NextVersion takes, because a stream prints a
  // std::uint8_t as a character and PrintTo would show no readable digit. The test narrows it at
  // the call.
  int place;
  BuildVersionCfg::ServerVersionSource server;
  const char* next;
};

// GoogleTest finds this by its name and argument type, and uses it to describe a failing case;
// otherwise it would dump the bytes of the struct.
void PrintTo(const Step& s, std::ostream* os) {
  *os << s.version << " place " << s.place << (s.server ? " with server" : "");
}

class BuildVersionStepTest : public ::testing::TestWithParam<Step> {};

TEST_P(BuildVersionStepTest, NextVersion) {
  const Step& s = GetParam();
  EXPECT_EQ(BuildVersionCfg::NextVersion(s.version, static_cast<std::uint8_t>(s.place), s.server), s.next);
}

// With "1.2.3" and server "5.7.1", place 1 raises the major to 2, takes 7 as the minor and clears
// the last part, giving "2.7.0". Place 3 keeps the major and raises the last part, but the minor
// still becomes 7, giving "1.7.4". Without a server, place 1 clears the minor too, giving "2.0.0".
// Place 4 names no part and gives empty text instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildVersionStepTest,
    ::testing::Values(
        // no server version consulted: the minor is counted
        Step{"1.2.3", 1, nullptr, "2.0.0"}, Step{"1.2.3", 2, nullptr, "1.3.0"}, Step{"1.2.3", 3, nullptr, "1.2.4"},
        Step{"1.2.3", 4, nullptr, ""}, Step{"1.x.3", 3, nullptr, "1.x.4"},
        // the server's middle part replaces the minor
        Step{"1.2.3", 1, &Server571, "2.7.0"}, Step{"1.2.3", 2, &Server571, "1.7.0"},
        Step{"1.2.3", 3, &Server571, "1.7.4"}, Step{"1.2.3", 4, &Server571, ""},
        // a server version that is absent or not of three parts leaves the provisional minor
        Step{"1.2.3", 2, &ServerTwoParts, "1.3.0"}, Step{"1.2.3", 3, &ServerFourParts, "1.2.4"},
        Step{"1.2.3", 1, &NoServer, "2.0.0"}));

// Just the part being stepped has to be a number: "1.x.3" throws at place 2, though the table
// above steps it at place 3 to "1.x.4". In "1.2." the third part exists but is empty, which is no
// number either.
TEST(BuildVersionStep, PartToStepThatIsNoNumberThrows) {
  const struct {
    const char* version;
    std::uint8_t place;
  } cases[] = {{"x.2.3", 1}, {"1.x.3", 2}, {"1.2.", 3}};
  for (const auto& c : cases) {
    EXPECT_THROW(BuildVersionCfg::NextVersion(c.version, c.place, nullptr), NumberFormatError) << c.version;
    // The minor is counted before the server is asked, so a bad one throws even when it would be replaced.
    EXPECT_THROW(BuildVersionCfg::NextVersion(c.version, c.place, &Server571), NumberFormatError) << c.version;
  }
}

class BuildVersionLogTest : public testing_support::EngineFixture {};

// Passing false leaves the server script out of it. No script folder is set up here, and the empty
// log shows that no attempt to read one was reported.
TEST_F(BuildVersionLogTest, ViewNextVersionWithoutIsUpUsesTheRecordsVersion) {
  BuildVersionCfg record = Record("1.2.3");
  EXPECT_EQ(record.ViewNextVersion(1, false), "2.0.0");
  EXPECT_EQ(record.version(), "1.2.3");
  EXPECT_TRUE(log.empty());
}

TEST_F(BuildVersionLogTest, IsUpTakesTheMinorFromTheServerVersionScript) {
  testing_support::TempDir dir;
  engine::Application::SetFolders(dir.path(), dir / "data", dir / "sa");
  struct Case {
    std::string script;
    std::uint8_t place;
    std::string next;
  };
  // The script must set ServerVersion to text of three parts. Two parts, a bare number and a
  // script that raises an error all end the same way, with the counted minor: place 2 turns
  // "1.2.3" into "1.3.0".
  for (const Case& c : std::vector<Case>{{"ServerVersion = '5.7.1'", 1, "2.7.0"},
                                         {"ServerVersion = '5.7.1'", 2, "1.7.0"},
                                         {"ServerVersion = '5.7.1'", 3, "1.7.4"},
                                         {"ServerVersion = '5.7'", 2, "1.3.0"},
                                         {"ServerVersion = 571", 2, "1.3.0"},
                                         {"error('broken')", 2, "1.3.0"}}) {
    // Each case overwrites the same script, so the script has to be read again on each call. A
    // remembered "5.7.1" would make the last three cases give "1.7.0".
    dir.Write("Holmfast/Lua/network/Version.lua", c.script);
    EXPECT_EQ(Record("1.2.3").ViewNextVersion(c.place, true), c.next) << c.script;
  }
}

// An absent script is logged as an error but does not stop the step: the counted "1.3.0" is stored
// in the record and in both entries.
TEST_F(BuildVersionLogTest, UpVersionWithoutTheScriptKeepsTheCountedMinor) {
  testing_support::TempDir dir;
  engine::Application::SetFolders(dir.path(), dir / "data", dir / "sa");
  BuildVersionCfg record = Record("1.2.3", 2);
  record.UpVersion(2);
  EXPECT_EQ(record.version(), "1.3.0");
  for (const Entry& entry : record.config_list()) EXPECT_EQ(entry.version, "1.3.0");
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "Version.lua"));
}

// Too few parts is a logged error, not an exception, and the empty result is still stored. After
// UpVersion the old "1.2" is gone from the record and from its entries.
TEST_F(BuildVersionLogTest, VersionWithoutThreePartsStepsToEmptyAfterTheError) {
  BuildVersionCfg record = Record("1.2", 2);
  record.UpVersion(3);
  EXPECT_EQ(record.version(), "");
  for (const Entry& entry : record.config_list()) EXPECT_EQ(entry.version, "");
  EXPECT_TRUE(Logged(engine::LogType::Error, "当前版本格式不对:  1.2"));
}

// --- entries ---

TEST(BuildVersionEntries, VersionIsSharedByEveryEntry) {
  BuildVersionCfg record = Record("1.0.0", 3);
  record.SetVersion("2.3.4");
  ASSERT_EQ(record.config_list().size(), 3u);
  for (const Entry& entry : record.config_list()) EXPECT_EQ(entry.version, "2.3.4");

  // Going from "2.3.4" down to "1.9.0" is accepted, so no order between versions is enforced here,
  // and the entries follow as they do with SetVersion.
  record.RollBackVersion("1.9.0");
  EXPECT_EQ(record.version(), "1.9.0");
  for (const Entry& entry : record.config_list()) EXPECT_EQ(entry.version, "1.9.0");
}

TEST(BuildVersionEntries, AddConfigAppendsADefaultEntryAtTheRecordsVersion) {
  BuildVersionCfg record = Record("4.5.6");
  record.AddConfig();
  Entry expected;
  // The one member that differs from a default entry, whose own version would be "0.0.0".
  expected.version = "4.5.6";
  ASSERT_EQ(record.config_list().size(), 1u);
  EXPECT_EQ(record.config_list()[0], expected);
}

TEST(BuildVersionEntries, DelConfigRemovesTheEntryAtTheIndex) {
  BuildVersionCfg record = Record("1.0.0", 3);
  // The names mark the entries, so that the test can tell which one was removed and that the
  // others kept their order.
  for (int i = 0; i < 3; ++i) record.config_list()[i].nick_name = "c" + std::to_string(i);
  record.DelConfig(1);
  ASSERT_EQ(record.config_list().size(), 2u);
  EXPECT_EQ(record.config_list()[0].nick_name, "c0");
  EXPECT_EQ(record.config_list()[1].nick_name, "c2");
  // Two entries are left, so 2 is one past the end. A negative index is refused in the same way.
  EXPECT_THROW(record.DelConfig(2), std::out_of_range);
  EXPECT_THROW(record.DelConfig(-1), std::out_of_range);
}

TEST(BuildVersionEntries, SoftVersionCounters) {
  // Text that is a whole number goes up by one, negative numbers included: "-1" becomes "0". Other
  // text stays as it is without an error, unlike a part of the version, which throws. "1.0" counts
  // as other text.
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"0", "1"}, {"41", "42"}, {"-1", "0"}, {"abc", "abc"}, {"", ""}, {"1.0", "1.0"}};
  for (const auto& c : cases) {
    Entry entry;
    entry.soft_version = c.before;
    entry.UpChanelSoftVersion();
    EXPECT_EQ(entry.soft_version, c.after) << c.before;
  }

  BuildVersionCfg record = Record("1.0.0", 2);
  record.config_list()[0].soft_version = "5";
  record.config_list()[1].soft_version = "x";
  // Resetting does not look at the old value, so even "x", which counting up would leave alone,
  // becomes "0".
  record.ResetChanelSoftVersion();
  for (const Entry& entry : record.config_list()) EXPECT_EQ(entry.soft_version, "0");
}

// --- JSON line form and files ---

TEST(BuildVersionText, LineHoldsTheClientMembersThenTheEntryMembers) {
  EXPECT_EQ(BuildVersionCfg().GetSaveString(), R"({"version":"0.0.0","config_list":[]})");
  BuildVersionCfg record;
  record.AddConfig();
  EXPECT_EQ(record.GetSaveString(), std::string(R"({"version":"0.0.0","config_list":[)") + kDefaultEntry + "]}");
}

TEST(BuildVersionText, MissingMembersKeepDefaults) {
  // The unknown member "x" is skipped, and an empty object in the list still counts as an entry,
  // with default values throughout.
  BuildVersionCfg record = BuildVersionCfg::Create(R"({"config_list":[{"nick_name":"n","is_debug":true},{}],"x":0})");
  EXPECT_EQ(record.version(), "0.0.0");
  ASSERT_EQ(record.config_list().size(), 2u);
  Entry first;
  first.nick_name = "n";
  first.is_debug = true;
  EXPECT_EQ(record.config_list()[0], first);
  EXPECT_EQ(record.config_list()[1], Entry{});

  EXPECT_TRUE(BuildVersionCfg::Create(R"({"version":"1.2.3"})").config_list().empty());
}

TEST(BuildVersionText, LoadByStringTakesEmptyTextForTheDefault) {
  BuildVersionCfg record = Record("1.2.3", 1);
  // Empty text replaces the record, so both the version "1.2.3" and the one entry are dropped.
  record.LoadByString("");
  EXPECT_EQ(record.config(), BuildVersionCfg::Config{});
  record.LoadByString(R"({"version":"3.0.0"})");
  EXPECT_EQ(record.version(), "3.0.0");
}

TEST(BuildVersionText, TextThatIsNoRecordThrows) {
  // The cases are cut-off text, an array at the top, an object in place of the list, a number in
  // place of an entry, and text in place of a flag. One wrong member deep inside refuses the whole
  // text.
  for (const char* bad : {"{", "[]", R"({"config_list":{}})", R"({"config_list":[1]})",
                          R"({"config_list":[{"is_build":"yes"}]})"}) {
    EXPECT_THROW(BuildVersionCfg::Create(bad), RecordParseError) << bad;
    BuildVersionCfg record = Record("1.2.3");
    EXPECT_THROW(record.LoadByString(bad), RecordParseError) << bad;
    EXPECT_THROW(record.LoadForJsonString(bad), RecordParseError) << bad;
    // The failed loads must not leave a half-read record behind.
    EXPECT_EQ(record.version(), "1.2.3");
  }
  // Create refuses the empty text that LoadByString takes for the default.
  EXPECT_THROW(BuildVersionCfg::Create(""), RecordParseError);
}

class BuildVersionFileTest : public ::testing::Test {
 protected:
  // Must stay above path, because members are initialised in the order of declaration and path is
  // built from dir.
  TempDir dir;
  std::string path = dir / "build.json";
};

TEST_F(BuildVersionFileTest, SavedRecordLoadsBackEqual) {
  BuildVersionCfg record = Record("1.2.3", 2);
  Entry& second = record.config_list()[1];
  second.chanel_name = "渠道";
  second.channel_id = 12;
  second.is_editor = true;
  second.is_build = false;
  second.nick_name = "beta";
  // Older and longer content, so that a save which merely wrote over the start of the file would
  // leave a visible tail.
  dir.Write("build.json", std::string(1000, '#') + "\n");
  record.Save(path);

  EXPECT_EQ(dir.Read("build.json"), record.GetSaveString() + "\n");
  EXPECT_EQ(BuildVersionCfg(path).config(), record.config());
}

// Each of these files carries a single member. The version comes from the record, but the soft
// version belongs to one entry, so it is saved through that entry.
TEST_F(BuildVersionFileTest, ServerFilesPublishVersionAndSoftVersion) {
  BuildVersionCfg record = Record("1.2.3", 1);
  record.config_list()[0].soft_version = "7";
  record.SaveServerVersion(dir / "server.json");
  record.config_list()[0].SaveChanelSoftServerVersion(dir / "soft.json");
  EXPECT_EQ(dir.Read("server.json"), "{\"version\":\"1.2.3\"}\n");
  EXPECT_EQ(dir.Read("soft.json"), "{\"soft_version\":\"7\"}\n");
  EXPECT_EQ(BuildVersionCfg::ServerConfig::Parse(dir.Read("server.json")).version, "1.2.3");
}

TEST_F(BuildVersionFileTest, LoadKeepsTheRecordWhenTheFileDoesNotParse) {
  BuildVersionCfg record = Record("1.2.3", 1);
  dir.Write("build.json", R"({"config_list":[)");
  record.Load(path);
  EXPECT_EQ(record.version(), "1.2.3");

  // An absent file is not treated like a damaged one: it resets the record to the default, where
  // the damaged file above left it as it was.
  std::filesystem::remove(path);
  record.Load(path);
  EXPECT_EQ(record.config(), BuildVersionCfg::Config{});
}

TEST_F(BuildVersionFileTest, RecordFromAnUnparsableFileHasNoConfig) {
  dir.Write("build.json", "nope");
  BuildVersionCfg record(path);
  EXPECT_FALSE(record.hasConfig());
  // Needed to reach the const overload of config(), which has to throw as well.
  const BuildVersionCfg& view = record;
  // Each use is paired with a name, which the failure message prints to tell which call did not
  // throw.
  std::vector<std::pair<const char*, std::function<void()>>> uses = {
      {"config", [&] { record.config(); }},
      {"config const", [&] { view.config(); }},
      {"config_list", [&] { record.config_list(); }},
      {"version", [&] { record.version(); }},
      {"SetVersion", [&] { record.SetVersion("1.0.0"); }},
      {"AddConfig", [&] { record.AddConfig(); }},
      {"DelConfig", [&] { record.DelConfig(0); }},
      {"ResetChanelSoftVersion", [&] { record.ResetChanelSoftVersion(); }},
      {"ViewNextVersion", [&] { record.ViewNextVersion(3, false); }},
      {"GetSaveString", [&] { record.GetSaveString(); }},
      {"Save", [&] { record.Save(dir / "out.json"); }},
      {"SaveServerVersion", [&] { record.SaveServerVersion(dir / "out.json"); }},
  };
  for (auto& [name, use] : uses) EXPECT_THROW(use(), std::logic_error) << name;
  // Both save calls have to throw before they create the file.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));
}

}  // namespace
