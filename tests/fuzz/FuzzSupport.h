#pragma once
// What the fuzz targets share: a property that does not hold ends the run as
// a finding, and each process has a scratch folder of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace fuzz {

// A property of the code under test that does not hold: libFuzzer reports
// the abort as a crash and keeps the input.
inline void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: property does not hold: %s\n", property);
  std::abort();
}

// Created on first use, removed when the process ends normally. In memory
// where the system has a memory file system: the code under test syncs every
// file it writes, which on a disk would make each run wait for it.
inline const std::filesystem::path& Scratch() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::error_code ec;
      const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                      : std::filesystem::temp_directory_path();
      path = base / ("holmfast-fuzz-" + std::to_string(::getpid()));
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// The engine log would print every refused input.
inline void QuietLog() { engine::Log::SetConsoleEnabled(false); }

}  // namespace fuzz
