// holmfast-player --no-draw as a load bot runs it: the engine, the scripts
// and their frames, with no display, sound or video, and none of the
// libraries of those loaded into the process (its own /proc/self/maps, read
// by the game's script in a frame). libcrypto is opened only when a script
// first asks for an MD5 or Base64 text.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {
using testing_support::TempDir;

// In its third frame the game lists the shared objects mapped into the process.
constexpr const char* kGame = R"(game = {}
function game.OnApplicationQuit() end
function game.Main()
  print("test: main")
  local frames = 0
  UpdateBeat:Add(function()
    frames = frames + 1
    if frames ~= 3 then return end
    print("test: frame 3")
    for line in io.lines("/proc/self/maps") do
      local path = line:match("(/%S+%.so[%.%d]*)$")
      if path then print("test: maps " .. path) end
    end
    local Util = Holmfast.Util
    print("test: md5 " .. Util.md5("abc"))
    print("test: base64 " .. Util.DecompressBase64ToString(Util.CompressStringToBase64("round trip")))
  end)
end
)";

// The libraries of windows, GL, sound, video and digests; none is loaded
// without drawing, nor before a digest is asked for.
constexpr const char* kNotLoaded[] = {
    "libSDL2",  "libEGL",    "libGL.",      "libGLX",     "libGLES",      "libGLdispatch", "/dri/",
    "libLLVM",  "libX11",    "libxcb",      "libwayland", "libdrm",       "libgbm",        "libopenal",
    "libasound", "libpulse", "libvorbis",   "libogg",     "libavcodec",   "libavformat",   "libavutil",
    "libswscale", "libswresample", "libdav1d", "libvpx",     "libcrypto",
};

TEST(NoDrawTest, ARunThatDrawsNothingReachesMainAndItsFramesWithoutDisplaySoundOrVideoLibraries) {
  TempDir dir;
  dir.Write("src/game.lua", kGame);
  dir.Write("package/StreamingAssets/version.json", R"({"version":"1.0.0"})");
  auto packed = testing_support::RunProgram(
      {HOLMFAST_PACK, "bundle", "lua", dir / "src", dir / "package/StreamingAssets/lua"}, dir.path());
  ASSERT_EQ(packed.code, 0) << packed.err;

  auto run = testing_support::RunProgram({HOLMFAST_PLAYER, "--package", dir / "package", "--data", dir / "data",
                                          "--no-draw", "--frames", "8"},
                                         dir.path());
  ASSERT_EQ(run.code, 0) << run.err;
  // The engine's log, print's lines among them, goes to stderr.
  ASSERT_NE(run.err.find("test: main"), std::string::npos) << run.err;
  ASSERT_NE(run.err.find("test: frame 3"), std::string::npos) << run.err;

  std::set<std::string> libraries;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find("test: maps "); at != std::string::npos) libraries.insert(line.substr(at + 11));
  ASSERT_FALSE(libraries.empty()) << "the maps list no libraries:\n" << run.err;
  // The first digest and Base64 texts, made after the maps were read, open libcrypto and are right.
  EXPECT_NE(run.err.find("test: md5 900150983cd24fb0d6963f7d28e17f72"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("test: base64 round trip"), std::string::npos) << run.err;
  for (const std::string& library : libraries)
    for (const char* part : kNotLoaded) EXPECT_EQ(library.find(part), std::string::npos) << library << " is loaded";
}

}  // namespace
