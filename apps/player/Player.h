#pragma once
// The player's wiring: platform and folders, the display, the first scene,
// the frame loop with its input recording or replay.
#include <functional>
#include <string>

#include "startup/ProjectFile.h"

namespace holmfast_app {

struct PlayerOptions {
  std::string package;
  std::string data;
  std::string streaming;
  std::string platform = "windows-player";
  long frames = 0;     // 0: no limit
  double seconds = 0;  // 0: no limit
  std::string logLevel = "info";
  bool window = false;    // a window even without a window system
  bool headless = false;  // off-screen even with one
  bool noDraw = false;    // no display, sound or video at all
  int width = 1280, height = 720;
  std::string screenshot;  // a PNG of the last frame of a limited run
  std::string record;      // the input, written as it comes
  std::string replay;      // the input, read from a recording
  std::string watch;       // a Lua source tree whose changes reload the scripts (desktop only)
  std::string watchAssets;  // an asset source tree whose changes are repacked and swapped in (desktop only)
  std::string trace;       // trace-event JSON of where the frames' time went, written at the end
  std::string profileLua;  // the scripts' sampled stacks, folded, written at the end
  int debugPort = -1;      // serve the script debugger on this TCP port (0: a free one); -1: none
  std::string debugAddress = "127.0.0.1";
  bool debugWait = false;  // hold "game.Main" until an editor is configured
  std::string sourceRoot;  // the game's source folder the debugger maps chunk names to
  // What only a game's project file sets (docs/project-file.md).
  std::string project;  // --project: the folder of its holmfast.json
  std::string title = "Holmfast";
  int frameRate = 0;          // 0: the client's own (30)
  bool portrait = false;      // the rotations allowed: the portrait ones rather than the landscape ones
  int designHeight = 0;       // 0: the UI toolkit's (720)
  bool console = true;        // the debug console, where the build has one
  bool restartOnChange = false;  // --watch restarts the scripts rather than swapping them in
};

// Takes the project's settings into `options`, but for those whose flag
// `given(flag)` says was on the command line; a platform the player does
// not know is a ProjectFileError naming the file.
void TakeProject(const Holmfast::ProjectFile& project, PlayerOptions& options,
                 const std::function<bool(const std::string& flag)>& given);

// The platform number for a name or a number; throws std::invalid_argument.
int ParsePlatform(const std::string& name);

// The platforms --watch and --watch-assets work on: the desktop ones, whose scripts and bundles are files.
bool CanWatch(int platform);

// Width and height of "WxH", both 1 to 16384; throws std::invalid_argument.
void ParseSize(const std::string& text, int& width, int& height);

// Runs until the game quits or a limit is reached; returns the exit code.
int RunPlayer(const PlayerOptions& options);

}  // namespace holmfast_app
