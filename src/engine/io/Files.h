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

// The folder holding `path`: its parent, or "." for a bare name.
std::string FolderOf(const std::string& path);

// Writes the whole content atomically and durably: to a beside file, flushed
// to the disk, renamed over `path`, then the folder flushed so the rename
// survives a power loss too. Stale beside files in the folder are removed
// afterwards. Throws std::system_error on failure; the target is then
// untouched, unless only the folder's flush failed: the new content is then
// in place but may not survive a power loss.
void WriteAtomic(const std::string& path, std::string_view content);

// Files written beside their target and renamed over it once complete:
// "<target>.tmp-<pid>-<n>" (WriteAtomic, extraction) and
// "<target>.download-<pid>-<n>" (downloads), unique within the process.
enum class BesideKind { Temp, Download };
std::string BesidePath(const std::string& target, BesideKind kind);

// Removes the beside files (either kind) that a killed process left in
// `folder`, and below it when `recursive`: regular files whose whole name
// has that form and whose pid names no running process. Nothing else is
// touched, and links are not followed. Best effort: what cannot be read or
// removed stays.
void RemoveStaleBesideFiles(const std::string& folder, bool recursive);

// Creates the directory and every missing parent; an existing one stays.
void CreateDirectories(const std::string& path);

}  // namespace engine::files
