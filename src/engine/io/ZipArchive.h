#pragma once
// Reading entries of a zip archive (the Android package) with libzip.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ZipArchive {
 public:
  // The bytes of one entry, or nothing with `error` saying why (no such
  // archive, no such entry, a damaged entry).
  static std::optional<std::vector<std::uint8_t>> ReadEntry(const std::string& archivePath, const std::string& entry,
                                                            std::string& error);
};

}  // namespace engine
