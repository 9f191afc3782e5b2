/*
 * Tests the index that maps bundle names to original resource paths, from single entries through
 * building, saving, loading and lookup. Formatted builds an index in memory, Save writes it as
 * compact JSON, and Load replaces the entries with those of a file. The rule behind the failure
 * tests is that a failed call leaves the earlier state whole, both the index in memory and the
 * file on disk. The expected log texts are compared word for word, so a change to a message has to
 * be made here too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "patch/OriginalResInfo.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using engine::LogType;
using Holmfast::OriginalResInfo;
using Holmfast::ResInfoError;
using Info = OriginalResInfo::Info;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Logged after the headline of a failed load, one message per line and in this order.
const std::vector<std::string> kGuidance = {"请执行以下操作", "1、打开打包工具", "2、选择原始资源", "3、点击生成资源配置"};

// Builds the expected log of a failed load: the headline in front, then the guidance, five strings
// in all.
std::vector<std::string> With(std::string first, std::vector<std::string> rest) {
  rest.insert(rest.begin(), std::move(first));
  return rest;
}

// The leading Assets/ResForPackage/ is cut off to give the original path. The bundle name is that
// path in lower case with its last extension replaced, so ui.v2/Btn.Big.prefab becomes
// ui.v2/btn.big.bundle3d: the dots in the folder and inside the name stay.
TEST(OriginalResInfoEntry, BundleNameAndOriginalPath) {
  const struct {
    const char* resource;
    Info info;
  } cases[] = {
      {"Assets/ResForPackage/UI/Main/Icon.png", {"ui/main/icon.bundle3d", "UI/Main/Icon.png"}},
      {"Assets/ResForPackage/Model.FBX", {"model.bundle3d", "Model.FBX"}},
      {"Assets/ResForPackage/ui.v2/Btn.Big.prefab", {"ui.v2/btn.big.bundle3d", "ui.v2/Btn.Big.prefab"}},
      {"Assets/ResForPackage/界面/图标.png", {"界面/图标.bundle3d", "界面/图标.png"}},
      // only the leading folder is the index's own
      {"Assets/ResForPackage/Sub/Assets/ResForPackage/x.png",
       {"sub/assets/resforpackage/x.bundle3d", "Sub/Assets/ResForPackage/x.png"}},
  };
  for (const auto& c : cases) EXPECT_EQ(OriginalResInfo::MakeInfo(c.resource), c.info) << c.resource;
}

TEST(OriginalResInfoEntry, PathsThatGiveNoEntryThrow) {
  // The dot in ui.v2/readme belongs to the folder and does not count as an extension.
  // ResForPackageX shows that the prefix must match up to and including its slash.
  for (const char* bad : {"Assets/ResForPackage/UI/readme", "Assets/ResForPackage/ui.v2/readme",
                          "Other/UI/Icon.png", "Assets/ResForPackage/", "Assets/ResForPackageX/a.png", ""})
    EXPECT_THROW(OriginalResInfo::MakeInfo(bad), ResInfoError) << bad;
}

class OriginalResInfoTest : public testing_support::EngineFixture {
 protected:
  // An exception from Format passes straight through, so this helper suits only paths expected to
  // be valid.
  OriginalResInfo Formatted(const std::vector<std::string>& paths) {
    OriginalResInfo index;
    index.Format(paths);
    return index;
  }
  TempDir dir;
};

TEST_F(OriginalResInfoTest, SameBundleNameTwiceLooksUpTheLaterAndStoresBoth) {
  // Icon.png and Icon.jpg differ in extension alone, which the bundle name drops, so the first and
  // third entries share one key.
  OriginalResInfo index = Formatted({"Assets/ResForPackage/UI/Main/Icon.png", "Assets/ResForPackage/Audio/Hit.ogg",
                                     "Assets/ResForPackage/UI/Main/Icon.jpg"});
  ASSERT_EQ(index.resList().size(), 3u);
  auto found = index.GetInfo("ui/main/icon.bundle3d");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->_orilPath, "UI/Main/Icon.jpg");

  // The test makes no patch folder beforehand, so Save has to create it.
  std::string path = dir / "patch/resinfo.gra";
  ASSERT_TRUE(index.Save(path));
  EXPECT_EQ(dir.Read("patch/resinfo.gra"),
            R"({"_infoList":[{"_packPath":"ui/main/icon.bundle3d","_orilPath":"UI/Main/Icon.png"},)"
            R"({"_packPath":"audio/hit.bundle3d","_orilPath":"Audio/Hit.ogg"},)"
            R"({"_packPath":"ui/main/icon.bundle3d","_orilPath":"UI/Main/Icon.jpg"}]})")
      << "compact, in list order, no line break";

  OriginalResInfo loaded;
  loaded.Load(path);
  EXPECT_EQ(loaded.resList(), index.resList());
  // Loading must rebuild the lookup in file order, or the earlier Icon.png could win after a
  // reload.
  EXPECT_EQ(loaded.GetInfo("ui/main/icon.bundle3d")->_orilPath, "UI/Main/Icon.jpg");
  EXPECT_EQ(loaded.GetInfo("audio/hit.bundle3d")->_orilPath, "Audio/Hit.ogg");
  EXPECT_TRUE(log.empty());
}

TEST_F(OriginalResInfoTest, SaveReplacesTheFileAndKeepsTextAsUtf8) {
  std::string path = dir / "resinfo.gra";
  Formatted({"Assets/ResForPackage/A/old.png"}).Save(path);
  ASSERT_TRUE(Formatted({"Assets/ResForPackage/界面/图标.png"}).Save(path));
  EXPECT_EQ(dir.Read("resinfo.gra"), R"({"_infoList":[{"_packPath":"界面/图标.bundle3d","_orilPath":"界面/图标.png"}]})");
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"resinfo.gra"}) << "nothing left beside it";
}

TEST_F(OriginalResInfoTest, SaveFailureIsLoggedAndLeavesTheOldFile) {
  // A plain file stands where Save needs a folder, so the target cannot be created even by a user
  // with full rights.
  std::string blocker = dir.Write("file", "not a folder");
  EXPECT_FALSE(Formatted({"Assets/ResForPackage/a.png"}).Save(blocker + "/resinfo.gra"));
  EXPECT_EQ(Messages(LogType::Error).size(), 1u);

  log.clear();
  std::string path = dir / "resinfo.gra";
  ASSERT_TRUE(Formatted({"Assets/ResForPackage/a.png"}).Save(path));
  std::string before = dir.Read("resinfo.gra");
  // A path that is no UTF-8 cannot be stored as JSON text.
  EXPECT_FALSE(Formatted({"Assets/ResForPackage/\xFF.png"}).Save(path));
  // The byte 0xFF occurs nowhere in valid UTF-8, so turning the index into JSON fails, and the
  // stored file must not have been emptied by then.
  EXPECT_EQ(dir.Read("resinfo.gra"), before);
  EXPECT_EQ(Messages(LogType::Error).size(), 1u);
}

TEST_F(OriginalResInfoTest, FormatWithABadPathThrowsAndKeepsTheIndex) {
  OriginalResInfo index = Formatted({"Assets/ResForPackage/a.png"});
  // The valid b.png comes first, so Format has already accepted one path when it meets the bad
  // one. That partial result must be dropped: a.png remains the sole entry.
  EXPECT_THROW(index.Format({"Assets/ResForPackage/b.png", "Assets/ResForPackage/noext"}), ResInfoError);
  ASSERT_EQ(index.resList().size(), 1u);
  EXPECT_TRUE(index.GetInfo("a.bundle3d"));
}

TEST_F(OriginalResInfoTest, FailedLookupIsLogged) {
  OriginalResInfo index = Formatted({"Assets/ResForPackage/a.png"});
  // Names in the index are lower case, and the lookup does not fold the case of its argument.
  // Callers must pass the name in lower case themselves.
  EXPECT_FALSE(index.GetInfo("A.bundle3d")) << "bundle names are matched exactly";
  EXPECT_EQ(Messages(LogType::Error),
            std::vector<std::string>{"未找到资源:(A.bundle3d), 请检查资源是否存在, 或重新生成资源配置！！"});
}

TEST_F(OriginalResInfoTest, MissingFileIsLoggedWithGuidanceAndChangesNothing) {
  OriginalResInfo index = Formatted({"Assets/ResForPackage/a.png"});
  index.Load(dir / "patch/resinfo.gra");
  // A missing file is logged but not thrown, unlike a corrupt one.
  EXPECT_EQ(Messages(LogType::Error), With("未找到资源配置信息, 请生成！！！", kGuidance));
  EXPECT_EQ(index.resList().size(), 1u);

  OriginalResInfo fresh;
  fresh.Load(dir / "patch/resinfo.gra");
  EXPECT_TRUE(fresh.resList().empty());
}

TEST_F(OriginalResInfoTest, EmptyListLoadsWithoutAnyMessage) {
  OriginalResInfo index = Formatted({"Assets/ResForPackage/a.png"});
  // An empty list is valid content, so it replaces the entry already held; it is not treated as a
  // failed load.
  index.Load(dir.Write("resinfo.gra", R"({"_infoList":[]})"));
  EXPECT_TRUE(index.resList().empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(OriginalResInfoTest, FilesOfOtherJsonWritersLoad) {
  OriginalResInfo index;
  // Escaped characters, blanks, a line break and members we do not know.
  index.Load(dir.Write("resinfo.gra",
                       "{ \"_infoList\": [ {\"_orilPath\": \"\\u754c\\u9762/a.png\", \"_packPath\": "
                       "\"\\u754c\\u9762/a.bundle3d\", \"extra\": 1} ], \"version\": 2 }\n"));
  ASSERT_EQ(index.resList().size(), 1u);
  EXPECT_EQ(index.resList()[0], (Info{"界面/a.bundle3d", "界面/a.png"}));
  EXPECT_TRUE(log.empty());
}

TEST_F(OriginalResInfoTest, CorruptFileIsLoggedWithGuidanceAndThrown) {
  // The cases go from text that is no JSON, through JSON of the wrong outer shape, to list entries
  // with a wrong or absent member.
  const char* cases[] = {
      "",
      "not json",
      R"({"_infoList":[)",
      "[]",
      "{}",
      R"({"_infoList":null})",
      R"({"_infoList":{}})",
      R"({"_infoList":[5]})",
      R"({"_infoList":[{"_packPath":1,"_orilPath":"a.png"}]})",
      R"({"_infoList":[{"_packPath":"a.bundle3d"}]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    log.clear();
    OriginalResInfo index = Formatted({"Assets/ResForPackage/a.png"});
    std::string path = dir.Write("resinfo.gra", text);
    EXPECT_THROW(index.Load(path), ResInfoError);
    auto errors = Messages(LogType::Error);
    // One message for the failure itself, one headline and four lines of guidance.
    ASSERT_EQ(errors.size(), 6u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix
    // without searching the whole message.
    EXPECT_EQ(errors[0].rfind(path + ": ", 0), 0u) << "the failure itself first: " << errors[0];
    EXPECT_EQ(std::vector<std::string>(errors.begin() + 1, errors.end()),
              With("加载资源配置信息错误，请重新生成！！！", kGuidance));
    EXPECT_EQ(index.resList().size(), 1u) << "the index in memory stays whole";
  }
}

}  // namespace
