#pragma once
// One convention for the three programs' command lines: --help prints and
// exits 0, a usage error prints CLI11's message and exits 2.
#include <CLI/CLI.hpp>

#include <optional>

namespace holmfast_app {

inline constexpr int kExitUsage = 2;

// The exit code to leave with, or nothing when the program should go on.
inline std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv) {
  try {
    cli.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? 0 : kExitUsage;
  }
}

}  // namespace holmfast_app
