#pragma once
// The player's wiring: platform and folders, the first scene, the frame loop.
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
};

// The platform number for a name or a number; throws std::invalid_argument.
int ParsePlatform(const std::string& name);

// Runs until the game quits or a limit is reached; returns the exit code.
int RunPlayer(const PlayerOptions& options);

}  // namespace holmfast_app
