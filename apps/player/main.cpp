// holmfast-player: runs a game package on the desktop, or emulates a phone
// against a package and a data directory; in a window when there is a
// display, off-screen otherwise. It logs to the terminal.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "Player.h"
#include "common/Usage.h"
#include "device/DeviceProfile.h"

// Merges the command line and an optional project file into one PlayerOptions and hands it to
// RunPlayer, whose result becomes the exit code. Parsing fills the fields first, then the
// project's settings go in where no flag was given, and only after that come the checks that
// depend on the merged result, such as the package and the platform. Rules between flags alone are
// left to CLI11's excludes() and needs(). Bad usage found here ends with kExitUsage, while a bad
// project file or an exception from the device setup or the run is printed and gives 1.
int main(int argc, char** argv) {
  holmfast_app::PlayerOptions options;
  CLI::App cli{"holmfast-player: runs a Holmfast game package.\n"
               "Without --platform it runs as the Windows desktop player (platform 2), the\n"
               "development platform whose folder rules give a full set of folders."};
  cli.add_option("--package", options.package,
                 "application data folder (or the .apk file with --platform android); default: the project's package/");
  cli.add_option("--project", options.project,
                 "the game folder whose holmfast.json to take (default: beside --package, else the current folder)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--data", options.data, "persistent data folder (default: the project's data/, else ~/.local/share/holmfast)");
  cli.add_option("--streaming", options.streaming, "streaming-assets folder (default: PACKAGE/StreamingAssets)");
  cli.add_option("--platform", options.platform,
                 "android, iphone, windows-player, windows-editor, macos-player, macos-editor, or a number");
  cli.add_option("--frames", options.frames, "stop after this many frames");
  cli.add_option("--seconds", options.seconds, "stop after this many seconds");
  cli.add_option("--log-level", options.logLevel, "the lowest level printed: error, warn, info (default) or debug")
      ->check(CLI::IsMember({"error", "warn", "warning", "info", "debug"}));
  auto* window = cli.add_flag("--window", options.window, "show the game in a window, even without a display");
  // CLI11 applies an exclusion both ways, so the pair is refused whichever flag comes first. With
  // neither given, both fields stay false.
  auto* headless = cli.add_flag("--headless", options.headless, "draw off-screen, even with a display")->excludes(window);
  // The check below runs before this callback, so ParseSize meets only text it has already
  // accepted here: "800x600" ends as width 800 and height 600.
  cli.add_option_function<std::string>(
         "--size",
         [&](const std::string& text) { holmfast_app::ParseSize(text, options.width, options.height); },
         "the screen's size in pixels, WIDTHxHEIGHT (default: 1280x720)")
      ->check([](const std::string& text) {
        // A trial parse into locals, leaving the options alone. CLI11 takes an empty string as
        // valid and any other as the error message, so the exception has to become text: "0x600"
        // is below the least width of 1 and comes back as the exception's message.
        try {
          int width = 0, height = 0;
          holmfast_app::ParseSize(text, width, height);
          return std::string();
        } catch (const std::invalid_argument& e) {
          return std::string(e.what());
        }
      });
  auto* screenshot = cli.add_option("--screenshot", options.screenshot,
                                    "after the last frame of a run with --frames or --seconds, write it to this PNG");
  // With nothing drawn there is no picture to save, so --screenshot is refused along with the two
  // display flags.
  cli.add_flag("--no-draw", options.noDraw, "no window, drawing, sound or video: the engine, scripts, network and timers")
      ->excludes(window, headless, screenshot);
  cli.add_option("--record", options.record, "write every input event with its frame number to this file");
  cli.add_option("--replay", options.replay, "play the input of a recording at the frames it came in");
  std::string deviceFile;
  cli.add_option("--device", deviceFile, "JSON file of the phone's answers: battery, storage, ... (docs/device.md)");
  auto* watch = cli.add_option("--watch", options.watch,
                               "reload the scripts when a Lua file below this source tree changes (desktop only)")
                    ->check(CLI::ExistingDirectory);
  auto* watchAssets =
      cli.add_option("--watch-assets", options.watchAssets,
                     "repack the asset bundles when a file below this asset source tree changes, and swap the "
                     "changed assets into the running game (desktop only)")
          ->check(CLI::ExistingDirectory);
  cli.add_option("--trace", options.trace,
                 "write where each frame's time goes, as trace-event JSON a browser's trace viewer opens");
  cli.add_option("--profile-lua", options.profileLua,
                 "write the scripts' sampled call stacks to this file, folded, for a flame graph");
  // The field's default of -1 lies outside the checked range, so a command line can never set it:
  // it keeps meaning that no debugger was asked for. The pointer is kept for the options below
  // that make no sense without a port.
  auto* debugPort = cli.add_option("--debug-port", options.debugPort,
                                   "serve the script debugger (Debug Adapter Protocol) on this TCP port; 0: a free one")
                        ->check(CLI::Range(0, 65535));
  cli.add_option("--debug-address", options.debugAddress, "the address the debugger listens on (default: 127.0.0.1)")
      ->needs(debugPort);
  cli.add_flag("--debug-wait", options.debugWait, "hold game.Main until an editor has set its breakpoints")
      ->needs(debugPort);
  cli.add_option("--source-root", options.sourceRoot, "the game's Lua source folder, for the debugger's file paths")
      ->needs(debugPort);
  // Before this call the options hold their defaults and the kept option pointers test false, so
  // whatever reads either must come after it.
  if (auto exitCode = holmfast_app::ParseCommandLine(cli, argc, argv)) return *exitCode;
  try {
    // The command line wins over the project: with --platform android, count("--platform") is 1
    // and the project's platform is not taken. This comes before the checks below because the
    // project may supply the package and the platform they look at.
    if (auto project = Holmfast::ProjectFile::Find(options.project, options.package))
      holmfast_app::TakeProject(*project, options, [&](const std::string& flag) { return cli.count(flag) > 0; });
  } catch (const Holmfast::ProjectFileError& e) {
    std::cerr << "holmfast-player: " << e.what() << "\n";
    return 1;
  }
  // Not marked as required in CLI11, since parsing ends before the project file has had its chance
  // to name the package.
  if (options.package.empty()) {
    std::cerr << "--package is required where no holmfast.json is found (docs/project-file.md)\n";
    return holmfast_app::kExitUsage;
  }
  try {
    // Uses the platform after the merge, so one set by the project counts too. Testing *watch asks
    // whether the flag was on the command line: --watch with --platform android stops here, before
    // anything is started.
    const bool desktop = holmfast_app::CanWatch(holmfast_app::ParsePlatform(options.platform));
    if (*watch && !desktop) {
      std::cerr << "--watch is for the desktop platforms, whose scripts are files\n";
      return holmfast_app::kExitUsage;
    }
    if (*watchAssets && !desktop) {
      std::cerr << "--watch-assets is for the desktop platforms, whose bundles are files\n";
      return holmfast_app::kExitUsage;
    }
  } catch (const std::invalid_argument&) {
    // an unknown platform is the player's own error, below
  }
  // Only a limited run has a last frame to write. A limit of 0 means none, so --frames 0 is
  // refused here, while --frames 60 or --seconds 2 alone is enough.
  if (*screenshot && options.frames <= 0 && options.seconds <= 0) {
    std::cerr << "--screenshot needs --frames or --seconds\n";
    return holmfast_app::kExitUsage;
  }

  try {
    // The device's answers are set up before the player starts, inside the same try, so a failure
    // in either is printed the same way and ends with 1.
    Holmfast::ConfigureDesktopDevice(deviceFile);
    return holmfast_app::RunPlayer(options);
  } catch (const std::exception& e) {
    std::cerr << "holmfast-player: " << e.what() << "\n";
    return 1;
  }
}
