/*
 * Checks the client's version record: stepping one of three version parts, saving the record as
 * one JSON line, and loading it from a file or from text. Saving replaces the old file completely
 * or, if the text cannot be written as JSON, leaves it alone. Loading from text throws on bad
 * input, while Load keeps the present record without complaint. A record constructed from a
 * damaged file has no config, and its members throw until a later Load succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "patch/UtilVersion.h"
#include "patch/VersionCfg.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using Holmfast::NumberFormatError;
using Holmfast::RecordParseError;
using Holmfast::VersionCfg;
using testing_support::TempDir;

namespace {

// Compared as text, so the order of the members matters as much as their values.
constexpr const char* kDefaultLine =
    R"({"version":"0.0.0","platform_type":1,"package_name":"","channel_id":0,"chanel_name":"",)"
    R"("soft_version":"0","bugly_appid":"","jpush_app_key":"","server_info_url":"","server_info_channel":0})";

// SetVersion accepts text of any shape, which lets the tests below start from versions such as
// "1.2" or an empty one.
VersionCfg AtVersion(const std::string& version) {
  VersionCfg record;
  record.SetVersion(version);
  return record;
}

// Counts what lies directly in the folder, without going into subfolders.
std::size_t FilesIn(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// --- stepping ---

struct Step {
  const char* version;
  int place;
  const char* next;
};

void PrintTo(const Step& s, std::ostream* os) { *os << s.version << " place " << s.place; }

class VersionCfgStepTest : public ::testing::TestWithParam<Step> {};

TEST_P(VersionCfgStepTest, ViewNextVersion) {
  const Step& s = GetParam();
  VersionCfg record = AtVersion(s.version);
  EXPECT_EQ(record.ViewNextVersion(static_cast<std::uint8_t>(s.place)), s.next);
  // Viewing and storing are separate steps: UpVersion keeps the result, ViewNextVersion just
  // returns it.
  EXPECT_EQ(record.version(), s.version) << "viewing must not change the record";
}

// Raising the major keeps the minor here: "1.2.3" at place 1 gives "2.2.0", where the build record
// gives "2.0.0" without a server. Parts do not carry over, so "1.9.9" becomes "1.9.10". Places 0
// and 4 name no part and give empty text.
INSTANTIATE_TEST_SUITE_P(Cases, VersionCfgStepTest,
                         ::testing::Values(Step{"1.2.3", 1, "2.2.0"}, Step{"1.2.3", 2, "1.3.0"},
                                           Step{"1.2.3", 3, "1.2.4"}, Step{"1.2.3", 4, ""}, Step{"1.2.3", 0, ""},
                                           // parts that do not change are copied as text
                                           Step{"01.02.3", 3, "01.02.4"}, Step{"1.x.3", 3, "1.x.4"},
                                           Step{"1.x.3", 1, "2.x.0"}, Step{"1.9.9", 3, "1.9.10"}));

TEST(VersionCfgStep, UpVersionStoresTheNextVersion) {
  VersionCfg record = AtVersion("1.2.3");
  record.UpVersion(2);
  EXPECT_EQ(record.version(), "1.3.0");
}

TEST(VersionCfgStep, PartToStepThatIsNoNumberThrows) {
  const struct {
    const char* version;
    std::uint8_t place;
  } cases[] = {{"1.x.3", 2}, {"1..3", 2}, {"a.2.3", 1}, {"1.2.", 3}, {"1.2.2147483648", 3}};
  for (const auto& c : cases) {
    VersionCfg record = AtVersion(c.version);
    EXPECT_THROW(record.ViewNextVersion(c.place), NumberFormatError) << c.version;
    EXPECT_THROW(record.UpVersion(c.place), NumberFormatError) << c.version;
    // UpVersion has to throw before it stores anything.
    EXPECT_EQ(record.version(), c.version);
  }
}

class VersionCfgLogTest : public testing_support::EngineFixture {};

TEST_F(VersionCfgLogTest, VersionWithoutThreePartsStepsToEmptyAfterTheError) {
  // Too few parts, too many and none at all are treated alike: an error is logged, nothing is
  // thrown, and the empty result replaces the version.
  for (const char* version : {"1.2", "1.2.3.4", ""}) {
    VersionCfg record = AtVersion(version);
    record.UpVersion(3);
    EXPECT_EQ(record.version(), "");
    EXPECT_TRUE(Logged(engine::LogType::Error, std::string("当前版本格式不对:  ") + version)) << version;
  }
}

// --- JSON line form and files ---

class VersionCfgFileTest : public ::testing::Test {
 protected:
  // Declared before path, which is built from it.
  TempDir dir;
  std::string path = dir / "version.json";
};

TEST_F(VersionCfgFileTest, SaveWritesTheLineWithOneLineBreak) {
  VersionCfg record;
  EXPECT_EQ(record.ToString(), kDefaultLine);
  record.Save(path);
  EXPECT_EQ(dir.Read("version.json"), std::string(kDefaultLine) + "\n");
}

TEST_F(VersionCfgFileTest, TextIsWrittenAsUtf8WithoutEscapes) {
  VersionCfg::Config cfg;
  cfg.chanel_name = "渠道 \"一\"";
  VersionCfg(cfg).Save(path);
  std::string text = dir.Read("version.json");
  // The Chinese characters stand in the file as they are, but the quotation marks inside the text
  // still need their backslashes to keep the JSON valid.
  EXPECT_NE(text.find(R"("chanel_name":"渠道 \"一\"")"), std::string::npos) << text;
  EXPECT_EQ(text.front(), '{') << "no byte-order mark";
}

TEST_F(VersionCfgFileTest, TextThatIsNotUtf8IsRefusedAndTheOldFileStays) {
  VersionCfg().Save(path);
  VersionCfg record;
  // The byte 0xff occurs nowhere in valid UTF-8, so this version cannot be written as JSON.
  record.SetVersion("1.0.\xff");
  try {
    record.Save(path);
    FAIL() << "saved a record that JSON cannot hold";
  } catch (const Holmfast::RecordWriteError& e) {
    // The message names the member at fault, so a caller can report which value to correct.
    EXPECT_STREQ(e.what(), "record member \"version\" is not valid UTF-8 text");
  }
  // The default record saved at the start is still there, so the refusal has to come before the
  // old file is touched.
  EXPECT_EQ(dir.Read("version.json"), std::string(kDefaultLine) + "\n");
}

TEST_F(VersionCfgFileTest, SavedRecordLoadsBackEqual) {
  VersionCfg::Config cfg;
  cfg.version = "3.4.5";
  cfg.platform_type = 2;
  cfg.package_name = "com.example.game";
  cfg.channel_id = -7;
  cfg.chanel_name = "sorvantine";
  cfg.soft_version = "12";
  cfg.bugly_appid = "b";
  cfg.jpush_app_key = "j";
  cfg.server_info_url = "http://s/list";
  cfg.server_info_channel = 2147483647;
  VersionCfg(cfg).Save(path);
  EXPECT_EQ(VersionCfg(path).config(), cfg);
}

TEST_F(VersionCfgFileTest, SaveOverALongerFileLeavesExactlyOneLine) {
  // Much longer than a record, and of two lines, so any remainder of the old content would show.
  dir.Write("version.json", std::string(4096, 'x') + "\nsecond line\n");
  AtVersion("1.0.0").Save(path);
  std::string text = dir.Read("version.json");
  EXPECT_EQ(text, AtVersion("1.0.0").ToString() + "\n");
  // Would also notice a temporary file left behind by the save.
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "nothing may be left beside the record";
}

TEST_F(VersionCfgFileTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  // The unknown member holds a nested list and object, which have to be skipped as a whole for the
  // members after them to be read.
  dir.Write("version.json", R"({"extra":[1,{"a":2}],"channel_id":9,"version":"1.2.3"})"
                            "\n");
  VersionCfg record(path);
  EXPECT_EQ(record.version(), "1.2.3");
  EXPECT_EQ(record.channel_id(), 9);
  EXPECT_EQ(record.soft_version(), "0");
  EXPECT_EQ(record.platform_type(), 1);
  EXPECT_EQ(record.package_name(), "");
}

TEST_F(VersionCfgFileTest, MissingFileOrEmptyPathGivesTheDefault) {
  EXPECT_EQ(VersionCfg(path).ToString(), kDefaultLine);
  // An empty path counts as an absent file, not as an error.
  EXPECT_EQ(VersionCfg(std::string()).ToString(), kDefaultLine);

  VersionCfg record = AtVersion("9.9.9");
  record.Load(path);
  // Loading from an absent file discards "9.9.9" and does not keep it.
  EXPECT_EQ(record.ToString(), kDefaultLine);
}

TEST_F(VersionCfgFileTest, LoadOfADamagedFileKeepsTheRecordSilently) {
  VersionCfg record = AtVersion("1.2.3");
  // Integers are read strictly: the text "5", the fraction 1.5 and 4294967296, which is beyond 32
  // bits, are each refused, not converted. A file that exists but is empty counts as damaged, so
  // it keeps the record, whereas an absent one resets it.
  for (const char* bad : {"{\"version\":", "not json", "[1,2]", R"({"channel_id":"5"})", R"({"channel_id":1.5})",
                          R"({"channel_id":4294967296})", ""}) {
    dir.Write("version.json", bad);
    record.Load(path);
    EXPECT_EQ(record.version(), "1.2.3") << bad;
  }
}

// --- from text ---

TEST(VersionCfgText, CreateParsesTheText) {
  VersionCfg record = VersionCfg::Create(R"({"version":"2.0.1","chanel_name":"x"})");
  EXPECT_EQ(record.version(), "2.0.1");
  EXPECT_EQ(record.chanel_name(), "x");
  EXPECT_EQ(record.server_info_channel(), 0);
}

TEST(VersionCfgText, TextThatIsNoRecordThrows) {
  // "null" and a bare string are valid JSON but no object, and true is not taken for the number 1.
  // Empty text throws here too, through both routes.
  for (const char* bad : {"", "{", "null", "\"1.0.0\"", R"({"version":3})", R"({"platform_type":true})"}) {
    EXPECT_THROW(VersionCfg::Create(bad), RecordParseError) << bad;
    VersionCfg record = AtVersion("1.2.3");
    EXPECT_THROW(record.LoadForJsonString(bad), RecordParseError) << bad;
    EXPECT_EQ(record.version(), "1.2.3");
  }
}

// The server form of this record carries the soft version, where that of the build record carries
// the version. Unknown members are skipped and absent ones keep their default.
TEST(VersionCfgText, ServerConfigLine) {
  VersionCfg::ServerConfig server;
  EXPECT_EQ(server.ToJsonLine(), R"({"soft_version":"0"})");
  EXPECT_EQ(VersionCfg::ServerConfig::Parse(R"({"other":1})"), server);
}

// --- a record without Config ---

TEST_F(VersionCfgFileTest, RecordFromAnUnparsableFileHasNoConfig) {
  dir.Write("version.json", "{broken");
  VersionCfg record(path);
  EXPECT_FALSE(record.hasConfig());
  // ToString is the exception among the calls: without a config it returns this fixed text and
  // does not throw, so such a record can still be printed.
  EXPECT_EQ(record.ToString(), "m_cfg is null");

  // Reading, changing, stepping and saving all need the config. SetVersion does not create one.
  std::vector<std::pair<const char*, std::function<void()>>> uses = {
      {"config", [&] { record.config(); }},
      {"version", [&] { record.version(); }},
      {"SetVersion", [&] { record.SetVersion("1.0.0"); }},
      {"platform_type", [&] { record.platform_type(); }},
      {"channel_id", [&] { record.channel_id(); }},
      {"package_name", [&] { record.package_name(); }},
      {"chanel_name", [&] { record.chanel_name(); }},
      {"soft_version", [&] { record.soft_version(); }},
      {"bugly_appid", [&] { record.bugly_appid(); }},
      {"jpush_app_key", [&] { record.jpush_app_key(); }},
      {"server_info_url", [&] { record.server_info_url(); }},
      {"server_info_channel", [&] { record.server_info_channel(); }},
      {"ViewNextVersion", [&] { record.ViewNextVersion(1); }},
      {"Save", [&] { record.Save(dir / "out.json"); }},
  };
  for (auto& [name, use] : uses) EXPECT_THROW(use(), std::logic_error) << name;
  // The refused save must not leave an empty file.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.json"));

  // Loading a good file gives it one.
  dir.Write("version.json", R"({"version":"1.0.0"})");
  record.Load(path);
  EXPECT_EQ(record.version(), "1.0.0");
}

}  // namespace
