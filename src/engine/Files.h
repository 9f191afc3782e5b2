#pragma once
// File helpers for system code. Writes that hold state go beside the target
// and are renamed over it, so a crash never leaves half a file in place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::files {

bool Exists(const std::string& path);           // a regular file
bool DirectoryExists(const std::string& path);  // a directory
std::optional<std::string> ReadText(const std::string& path);
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path);
// Reads the file as text; on failure fills `error` with the system's reason.
std::optional<std::string> ReadText(const std::string& path, std::string& error);

// Writes the whole content atomically: to "<path>.tmp-<id>", then renames.
// Throws std::system_error on failure; the target is then untouched.
void WriteAtomic(const std::string& path, std::string_view content);

// Creates the directory and every missing parent; an existing one stays.
void CreateDirectories(const std::string& path);

}  // namespace engine::files
