// holmfast-player: runs a game package on the desktop, or emulates a phone
// against a package and a data directory. Headless: it logs to the terminal.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "Player.h"
#include "common/Usage.h"
#include "device/DeviceProfile.h"

int main(int argc, char** argv) {
  holmfast_app::PlayerOptions options;
  CLI::App cli{"holmfast-player: runs a Holmfast game package.\n"
               "Without --platform it runs as the Windows desktop player (platform 2), the\n"
               "development platform whose folder rules give a full set of folders."};
  cli.add_option("--package", options.package, "application data folder (or the .apk file with --platform android)")
      ->required();
  cli.add_option("--data", options.data, "persistent data folder (default: ~/.local/share/holmfast)");
  cli.add_option("--streaming", options.streaming, "streaming-assets folder (default: PACKAGE/StreamingAssets)");
  cli.add_option("--platform", options.platform,
                 "android, iphone, windows-player, windows-editor, macos-player, macos-editor, or a number");
  cli.add_option("--frames", options.frames, "stop after this many frames");
  cli.add_option("--seconds", options.seconds, "stop after this many seconds");
  cli.add_option("--log-level", options.logLevel, "info, warning or error")
      ->check(CLI::IsMember({"info", "warning", "error"}));
  std::string deviceFile;
  cli.add_option("--device", deviceFile, "JSON file of the phone's answers: battery, storage, ... (docs/device.md)");
  if (auto exitCode = holmfast_app::ParseCommandLine(cli, argc, argv)) return *exitCode;

  try {
    Holmfast::ConfigureDesktopDevice(deviceFile);
    return holmfast_app::RunPlayer(options);
  } catch (const std::exception& e) {
    std::cerr << "holmfast-player: " << e.what() << "\n";
    return 1;
  }
}
