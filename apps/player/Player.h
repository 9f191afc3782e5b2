#pragma once
// The player's wiring: platform and folders, the display, the first scene,
// the frame loop with its input recording or replay.
#include <string>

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
};

// The platform number for a name or a number; throws std::invalid_argument.
int ParsePlatform(const std::string& name);

// The platforms --watch and --watch-assets work on: the desktop ones, whose scripts and bundles are files.
bool CanWatch(int platform);

// Width and height of "WxH", both 1 to 16384; throws std::invalid_argument.
void ParseSize(const std::string& text, int& width, int& height);

// Runs until the game quits or a limit is reached; returns the exit code.
int RunPlayer(const PlayerOptions& options);

}  // namespace holmfast_app
