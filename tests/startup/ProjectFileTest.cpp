// holmfast.json as the player and the pack tool read it: every member
// checked, with the file and the member named; and where it is looked for.
#include "startup/ProjectFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;
using Holmfast::ProjectFile;
using Holmfast::ProjectFileError;
using testing_support::TempDir;

// What the reader says of `text`, or "" when it takes it.
std::string ErrorOf(const TempDir& dir, const std::string& text) {
  // Each call writes the same file name in the given folder, so the path at the head of a message
  // is the same for all cases of a test.
  const std::string file = dir.Write("holmfast.json", text);
  try {
    // Only ProjectFileError becomes text. An exception of another type leaves this helper and
    // fails the test, so the reader must report a bad file as that one type.
    ProjectFile::Read(file);
    return "";
  } catch (const ProjectFileError& e) {
    return e.what();
  }
}

TEST(ProjectFileTest, EveryMemberIsTakenWithItsValue) {
  TempDir dir;
  // The file lies in a subfolder so that the folder check below tells the file's own folder from
  // the root of the temporary one. The values differ from the defaults where the next test checks
  // them, such as 720x1280 against 1280x720, 60 against 30 and restart against swap, so a member
  // that is accepted but dropped shows up.
  const auto project = ProjectFile::Read(dir.Write("game/holmfast.json", R"({
    "title": "Ada's game", "package_name": "com.example.ada", "version": "2.3.4",
    "width": 720, "height": 1280, "orientation": "portrait", "frame_rate": 60, "design_height": 1280,
    "platform": "android", "log_level": "debug", "console": false, "reload": "restart"})"));
  EXPECT_EQ(project.folder, fs::path(dir / "game"));
  EXPECT_EQ(project.title, "Ada's game");
  EXPECT_EQ(project.packageName, "com.example.ada");
  EXPECT_EQ(project.version, "2.3.4");
  EXPECT_EQ(project.width, 720);
  EXPECT_EQ(project.height, 1280);
  EXPECT_EQ(project.orientation, "portrait");
  EXPECT_EQ(project.frameRate, 60);
  EXPECT_EQ(project.designHeight, 1280);
  EXPECT_EQ(project.platform, "android");
  EXPECT_EQ(project.logLevel, "debug");
  EXPECT_FALSE(project.console);
  EXPECT_EQ(project.reload, "restart");
  // The package folder is no member of the JSON: it follows from the folder the file was read
  // from, here game, with package added to it.
  EXPECT_EQ(project.packageFolder(), fs::path(dir / "game/package"));
}

TEST(ProjectFileTest, AnEmptyObjectIsEveryDefault) {
  TempDir dir;
  const auto project = ProjectFile::Read(dir.Write("holmfast.json", "{}"));
  EXPECT_EQ(project.title, "Holmfast");
  // The default size and the default orientation have to agree, 1280 being wider than 720, because
  // a file that gives only one of them is checked against the default of the other.
  EXPECT_EQ(project.width, 1280);
  EXPECT_EQ(project.height, 720);
  EXPECT_EQ(project.orientation, "landscape");
  EXPECT_EQ(project.frameRate, 30);
  EXPECT_TRUE(project.console);
  EXPECT_EQ(project.reload, "swap");
}

TEST(ProjectFileTest, AWrongMemberIsNamedWithTheFile) {
  TempDir dir;
  const std::string file = dir / "holmfast.json";
  struct Case {
    const char* text;
    std::string error;
  };
  // A whole number out of range is quoted at the end of the message ("not 0"), while a value of
  // the wrong kind, such as 720.5 or "30", is not. The two size cases set only one side: portrait
  // meets the default 1280x720, and 600x800 meets the default landscape, so the comparison has to
  // run after the defaults are filled in.
  for (const Case& c : std::initializer_list<Case>{
           {R"({"titel": "x"})", file + ": unknown member \"titel\""},
           {R"({"title": ""})", file + ": \"title\" must be a text that is not empty"},
           {R"({"title": 3})", file + ": \"title\" must be a text that is not empty"},
           {R"({"package_name": false})", file + ": \"package_name\" must be a text"},
           {R"({"version": "1.2"})", file + ": \"version\" must be a version MAJOR.MINOR.PATCH"},
           {R"({"version": "1.2.x"})", file + ": \"version\" must be a version MAJOR.MINOR.PATCH"},
           {R"({"width": 0})", file + ": \"width\" must be a whole number from 1 to 16384, not 0"},
           {R"({"height": 720.5})", file + ": \"height\" must be a whole number from 1 to 16384"},
           {R"({"frame_rate": "30"})", file + ": \"frame_rate\" must be a whole number from 1 to 1000"},
           {R"({"design_height": 1})", file + ": \"design_height\" must be a whole number from 2 to 16384, not 1"},
           {R"({"orientation": "upside"})",
            file + ": \"orientation\" must be one of \"landscape\", \"portrait\", not \"upside\""},
           {R"({"log_level": "loud"})", file + ": \"log_level\" must be one of \"debug\", \"error\", \"info\", "
                                               "\"warn\", \"warning\", not \"loud\""},
           {R"({"console": "on"})", file + ": \"console\" must be true or false"},
           {R"({"reload": "hot"})", file + ": \"reload\" must be one of \"restart\", \"swap\", not \"hot\""},
           {R"({"platform": ""})", file + ": \"platform\" must be a text that is not empty"},
           {R"({"orientation": "portrait"})", file + ": \"orientation\" is \"portrait\" but the size 1280x720 is not"},
           {R"({"width": 600, "height": 800})", file + ": \"orientation\" is \"landscape\" but the size 600x800 is not"},
           {R"([1, 2])", file + ": not a JSON object"},
       }) {
    // No expected text is empty, so a file that the reader wrongly accepts, for which ErrorOf
    // gives "", fails here too.
    EXPECT_EQ(ErrorOf(dir, c.text), c.error) << c.text;
  }
  // Only the start is compared, since what follows it is the detail of the parse failure and not a
  // fixed text of this test.
  EXPECT_TRUE(ErrorOf(dir, R"({"title": )").starts_with(file + ": not JSON: ")) << ErrorOf(dir, R"({"title": )");
}

// The working folder of a case, given back after it.
class InFolder {
 public:
  // The old folder is stored in the initializer list, before the body changes it; the other way
  // round the destructor would return to the wrong place.
  explicit InFolder(const std::string& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(ProjectFileTest, TheFileIsFoundInTheProjectBesideThePackageOrHere) {
  TempDir dir;
  // Each title repeats the name of its folder, so the title that comes back tells which of the
  // files was chosen.
  dir.Write("named/holmfast.json", R"({"title": "named"})");
  dir.Write("beside/holmfast.json", R"({"title": "beside"})");
  dir.Write("beside/package/StreamingAssets/version.json", "{}");
  dir.Write("here/holmfast.json", R"({"title": "here"})");
  dir.Write("lone/package/version.json", "{}");
  // Declared after the temporary folder and so destroyed before it: the process has left that
  // folder by the time its owner goes away.
  InFolder in(dir / "here");
  auto titleOf = [](const std::string& project, const std::string& package) {
    auto found = ProjectFile::Find(project, package);
    return found ? found->title : "(none)";
  };
  // All three places hold a file at this point, so this shows that the named project wins over the
  // other two.
  EXPECT_EQ(titleOf(dir / "named", dir / "beside/package"), "named");
  EXPECT_EQ(titleOf("", dir / "beside/package"), "beside");
  // With a trailing slash, parent_path of a std::filesystem path gives the package folder itself
  // and not the one above it, so this spelling needs a case of its own.
  EXPECT_EQ(titleOf("", dir / "beside/package/"), "beside");
  // Nothing lies beside this package, so the search goes on to the working folder.
  EXPECT_EQ(titleOf("", dir / "lone/package"), "here");
  EXPECT_EQ(titleOf("", ""), "here");
  // With the last candidate gone the search ends with an empty result. A project folder that was
  // named outright is stricter: there a missing file throws.
  fs::remove(dir / "here/holmfast.json");
  EXPECT_EQ(titleOf("", dir / "lone/package"), "(none)");
  EXPECT_THROW(ProjectFile::Find(dir / "lone", ""), ProjectFileError) << "--project names a folder without one";
}

}  // namespace
