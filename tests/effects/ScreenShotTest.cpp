// Screenshots as scripts meet them: the system's notice into a real Lua
// state, the completeness check on PNG and JPEG files, the load that polls
// a file while it is still being written (frame by frame on the manual
// clock), the routines that a remove or the manager's end stop, and the
// atomic save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "device/ImageTool.h"
#include "device/ScreenShotManager.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "script/ScriptHostFixture.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using Holmfast::ImageTool;
using Holmfast::ScreenShotManager;

// The range constructor copies byte for byte, so zero bytes inside an encoded image survive and
// the tests can cut and patch the result with substr and replace.
std::string AsText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Four RGBA pixels at four bytes each: the 16 values must match 2 x 2 x 4. The load tests rely on
// the width of 2 to recognise the image.
std::shared_ptr<engine::Texture2D> TwoByTwo() {
  return std::make_shared<engine::Texture2D>(
      2, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
}

std::string Png() { return AsText(TwoByTwo()->EncodeToPNG()); }
std::string Jpeg() { return AsText(TwoByTwo()->EncodeToJPG()); }
// The same JPEG with an Exif segment where the JFIF one was.
std::string ExifJpeg() {
  std::string jpeg = Jpeg();
  // A JPEG file starts with two marker bytes, a two-byte segment marker and a two-byte length, so
  // the segment's identifier begins at offset 6. The explicit length of 5 keeps the closing zero,
  // which a plain C string would lose. Five bytes replace five, so the file size and the end
  // marker stay as they were.
  jpeg.replace(6, 5, std::string("Exif\0", 5));
  return jpeg;
}

// Readiness is judged by the marks at both ends of the file. A PNG ends in a 12-byte IEND chunk,
// so one case drops exactly that chunk and another only its last byte. The case with one byte more
// shows that the end mark must be the last thing in the file, not merely present.
TEST(ImageToolTest, OnlyACompletePngOrJfifJpegIsReady) {
  testing_support::TempDir dir;
  const std::string png = Png(), jpeg = Jpeg();
  // ExifJpeg overwrites the bytes at offset 6 blindly; if the encoder wrote another header, the
  // Exif case would test nothing.
  ASSERT_EQ(jpeg.substr(6, 4), "JFIF") << "the encoder writes a JFIF header";
  struct Case {
    const char* what;
    std::string bytes;
    bool ready;
  } cases[] = {
      {"a whole PNG", png, true},
      {"a PNG short of its last 12 bytes", png.substr(0, png.size() - 12), false},
      {"a PNG short of one byte", png.substr(0, png.size() - 1), false},
      {"a PNG with a byte more", png + "x", false},
      {"a whole JFIF JPEG", jpeg, true},
      {"a JPEG without its end marker", jpeg.substr(0, jpeg.size() - 2), false},
      {"an Exif JPEG", ExifJpeg(), false},
      {"the PNG signature alone", png.substr(0, 8), false},
      {"two bytes of JPEG", jpeg.substr(0, 2), false},
      {"an empty file", "", false},
      {"text", "GIF89a not an image at all", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImageTool::CheckImageReadyOk(dir.Write("shot", c.bytes)), c.ready) << c.what;
}

// Load passes a callback that writes its outcome into the fixture's fields, and the tests then
// move the clock with Frame and Frames and read those fields.
class ScreenShotLoadTest : public testing_support::EngineFixture {
 protected:
  // The load and remove operations are static but run on a living manager, so one must exist
  // before a test calls them.
  void SetUp() override { manager = engine::GameObject::Create("shots")->AddComponent<ScreenShotManager>(); }

  engine::RoutineId Load(const std::string& path, float overtime) {
    return ScreenShotManager::LoadScreenShotImage(path, overtime,
                                                  [this](bool ok, const std::string& p, std::shared_ptr<engine::Texture2D> t) {
                                                    ++calls;
                                                    result = ok;
                                                    loadedPath = p;
                                                    texture = std::move(t);
                                                  });
  }

  testing_support::TempDir dir;
  ScreenShotManager* manager = nullptr;
  // Counted rather than flagged, so a callback that comes twice is noticed.
  int calls = 0;
  // Empty until the callback has run, which keeps "not called" apart from "called with false".
  // Tests assert calls first, since reading an empty optional is undefined.
  std::optional<bool> result;
  std::string loadedPath;
  std::shared_ptr<engine::Texture2D> texture;
};

TEST_F(ScreenShotLoadTest, AFileWrittenPartByPartLoadsWithinATenthOfASecondOfItsLastPart) {
  const std::string png = Png();
  const std::string path = dir.Write("DCIM/shot.png", png.substr(0, png.size() / 2));
  Load(path, 5);
  Frames(4, 0.05);
  // Four bytes make the file grow without completing it, so a load that took any growth as the end
  // would be caught. The temporary stream closes at the end of the statement, which puts the bytes
  // on disk before the next frames run.
  std::ofstream(path, std::ios::binary | std::ios::app).write(png.data() + png.size() / 2, 4);
  Frames(4, 0.05);
  EXPECT_EQ(calls, 0) << "not while the file is incomplete";
  // Writes what is left after the first half and the four bytes. For a PNG of 75 bytes the parts
  // would be 37, 4 and 34.
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(png.data() + png.size() / 2 + 4, static_cast<std::streamsize>(png.size() - png.size() / 2 - 4));
  // Two frames of 0.05 s are the tenth of a second the load may take to notice a finished file.
  Frames(2, 0.05);
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(*result);
  EXPECT_EQ(loadedPath, path);
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 2);
  EXPECT_EQ(texture->name, path);
  EXPECT_TRUE(Logged(engine::LogType::Info, "截图读取完成 " + path + " " + std::to_string(png.size())));
  // Another second of frames would show a routine that kept polling after its success.
  Frames(10, 0.1);
  EXPECT_EQ(calls, 1) << "called once";
}

TEST_F(ScreenShotLoadTest, AnExifJpegIsNeverReadySoTheLoadTimesOut) {
  const std::string path = dir.Write("exif.jpg", ExifJpeg());
  Load(path, 0.3f);
  // 0.2 s of the allowed 0.3 s have passed, so the load must still be waiting. The next three
  // frames bring it to 0.5 s, well past the limit, so the test does not depend on the exact frame
  // in which it gives up.
  Frames(2, 0.1);
  EXPECT_EQ(calls, 0);
  Frames(3, 0.1);
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(*result);
  EXPECT_FALSE(texture);
}

TEST_F(ScreenShotLoadTest, NoTimeAtAllFailsAtOnceAndTheGameTimeScaleDoesNotSlowThePolling) {
  // With no time allowed, the callback comes before LoadScreenShotImage returns, so no frame is
  // run here.
  Load(dir / "never.png", 0);
  ASSERT_EQ(calls, 1) << "within the call";
  EXPECT_FALSE(*result);

  // At scale 0 game time stands still while frames go on. A poll that waited in game time would
  // not look at the file again after its first check.
  engine::Time::SetTimeScale(0);
  const std::string png = Png();
  const std::string path = dir.Write("late.png", png.substr(0, 10));
  Load(path, 1);
  Frame(0.1);
  dir.Write("late.png", png);
  Frame(0.1);
  // The count includes the failed load at the top of the test, so this is the second load's first
  // call.
  EXPECT_EQ(calls, 2) << "real time, not game time";
  EXPECT_TRUE(*result);
}

TEST_F(ScreenShotLoadTest, AFileThatIsReadyButUndecodableGivesTrueWithoutATexture) {
  // Complete by its marks, but no image.
  std::string png = Png();
  // In a PNG, 8 bytes of signature, 4 of chunk length and 4 of chunk type come before the header's
  // width and height. Offset 16 therefore overwrites just those two numbers, and the signature and
  // end chunk that the readiness check looks for stay intact.
  png.replace(16, 8, "garbage!");
  Load(dir.Write("broken.png", png), 1);
  // No frame has run: a file that is ready at the start is answered within the call.
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(*result);
  // True means that the file was complete, not that it was decoded, so a callback has to test the
  // texture as well.
  EXPECT_FALSE(texture);
  EXPECT_FALSE(Messages(engine::LogType::Error).empty());
}

// Two loads of the same absent file are ended in two ways, the first by its id and the second
// through its manager's object. Either would report a failure after 0.5 s if it were still
// running, and the last ten frames go a full second further.
TEST_F(ScreenShotLoadTest, RemovingOrDestroyingTheManagerStopsWithoutACallback) {
  const engine::RoutineId removed = Load(dir / "missing.png", 0.5f);
  ASSERT_NE(removed, 0u);
  ScreenShotManager::RemoveScreenShotImage(removed, nullptr);
  Load(dir / "missing.png", 0.5f);
  Frame(0.1);
  engine::GameObject::Destroy(manager->gameObject());
  Frames(10, 0.1);
  EXPECT_EQ(calls, 0);
  // With a manager, an overtime of 0 would answer at once; without one the call returns 0, the id
  // that stands for no routine.
  EXPECT_EQ(ScreenShotManager::LoadScreenShotImage(dir / "x.png", 0, nullptr), 0u) << "no manager, nothing runs";
}

// Creating a second manager makes it the one that mgr() returns. The load starts there, so
// destroying that object ends the load although the fixture's first manager is still alive.
TEST_F(ScreenShotLoadTest, TheLastManagerCreatedServesTheStaticOperations) {
  auto* second = engine::GameObject::Create("second")->AddComponent<ScreenShotManager>();
  EXPECT_EQ(ScreenShotManager::mgr().get(), second);
  Load(dir / "missing.png", 0.5f);
  engine::GameObject::Destroy(second->gameObject());
  Frames(10, 0.1);
  EXPECT_EQ(calls, 0) << "the routine was the second manager's";
}

TEST_F(ScreenShotLoadTest, ASavedScreenshotIsNeverHalfWrittenUnderItsName) {
  const std::string path = dir / "shots/frame.png";
  engine::files::CreateDirectories(dir / "shots");
  // What a writer killed mid-way leaves: a partial file beside the name,
  // of a process that no longer runs.
  dir.Write("shots/frame.png.tmp-4194301-7", Png().substr(0, 20));
  // The save has to do two things beside the name: leave no temporary file of its own, and clear
  // away the partial one written above.
  ASSERT_TRUE(ScreenShotManager::SaveAsPng(TwoByTwo(), path));
  EXPECT_TRUE(ImageTool::CheckImageReadyOk(path));
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir / "shots")) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "frame.png");
  }
  EXPECT_EQ(files, 1) << "nothing is left beside it";
  // A missing folder makes the save fail with false and a logged error.
  EXPECT_FALSE(ScreenShotManager::SaveAsPng(TwoByTwo(), dir / "no/such/folder/frame.png"));
  EXPECT_FALSE(Messages(engine::LogType::Error).empty());
}

// The script notes each notice as path, flag and Lua type, so a real boolean can be told from the
// text "true". With nothing noted, noted() gives an empty string, which is what the ignored
// notices expect.
const char* kGame = R"(
shots = {}
game = {}
function game.OnUserScreenShot(path, flag)
  shots[#shots + 1] = path .. "|" .. tostring(flag) .. "|" .. type(flag)
end
function game.Main(startType) started = startType end
function noted() return table.concat(shots, ";") end
)";

class ScreenShotNoticeTest : public testing_support::ScriptHostFixture {
 protected:
  void SetUp() override {
    Package({{"game.lua", kGame}});
    Start();
    // A fatal failure in SetUp keeps the test body from running, so the tests do not go on with a
    // script that has not started.
    ASSERT_TRUE(StartedWith("game"));
  }
};

// A notice is a path and a flag parted by one "$". The flag is trimmed and compared without regard
// to case, so "  TRUE" with a tab after it is true, while "yes" and an empty flag are false. A
// notice with no "$" or with two, such as "/e.png$true$1", does not reach the script.
TEST_F(ScreenShotNoticeTest, PathAndFlagReachTheScriptAndMalformedNoticesAreIgnored) {
  struct Case {
    const char* notice;
    const char* seen;  // what the script noted, "" when ignored
  } cases[] = {
      {"/sdcard/a.png$True", "/sdcard/a.png|true|boolean"},
      {"/sdcard/a.png$yes", "/sdcard/a.png|false|boolean"},
      {"/b.png$ fALSE ", "/b.png|false|boolean"},
      {"/c.png$  TRUE\t", "/c.png|true|boolean"},
      {"/d.png$", "/d.png|false|boolean"},
      {"/e.png$true$1", ""},
      {"/f.png", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Starts a new table for each case, so an ignored notice cannot pass by showing the entry of
    // the case before it.
    ASSERT_TRUE(lua()->lua()->DoString("shots = {}", "reset"));
    ScreenShotManager::OnUserScreenShot(c.notice);
    EXPECT_EQ(Eval("noted()"), c.seen) << c.notice;
  }
}

TEST_F(ScreenShotNoticeTest, ScriptsReachEveryOperation) {
  engine::GameObject::Create("shots")->AddComponent<ScreenShotManager>();
  const std::string png = Png();
  const std::string path = dir.Write("user.png", png);
  // The raw string is closed and reopened around path to put the file's name into the script's
  // text.
  ASSERT_TRUE(lua()->lua()->DoString(R"(
    local M = Holmfast.ScreenShotManager
    M.OnUserScreenShot("/s.png$true")
    ready = tostring(Holmfast.ImageTool.CheckImageReadyOk(")" + path + R"("))
    handle = M.LoadScreenShotImage(")" + path + R"(", 1, function(ok, p, tex) loaded = tostring(ok) .. ":" .. tex.width end)
    missing = M.LoadScreenShotImage("/no/such.png", 1, function(ok) gone = ok end)
    M.RemoveScreenShotImage(missing, nil)
  )",
                                     "shots"));
  EXPECT_EQ(Eval("noted()"), "/s.png|true|boolean");
  EXPECT_EQ(Eval("ready"), "true");
  // Read before any frame has run: the file was complete, so the Lua callback ran inside the load
  // call and could read the texture's width of 2.
  EXPECT_EQ(Eval("loaded"), "true:2");
  // 1.5 s goes past the one second allowed to the missing file. Had its routine survived the
  // removal, gone would now be false instead of nil.
  Frames(15, 0.1);
  EXPECT_EQ(Eval("gone"), "nil") << "removed before its time ran out";
}

}  // namespace
