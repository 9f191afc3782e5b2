#pragma once
// holmfast.json, a game folder's project file: the settings the player and
// the pack tool take from it unless a flag of theirs says otherwise
// (docs/project-file.md). Every member is optional; a member of the wrong
// kind, out of range, or unknown is an error naming the file and the member.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace Holmfast {

struct ProjectFile {
  static constexpr const char* kFileName = "holmfast.json";

  std::filesystem::path folder;  // where the file is; the game folder
  std::string title = "Holmfast";
  std::string packageName;
  std::string version = "1.0.0";
  int width = 1280, height = 720;
  std::string orientation = "landscape";  // or "portrait"
  int frameRate = 30;
  int designHeight = 720;
  std::string platform = "windows-player";
  std::string logLevel = "info";
  bool console = true;
  std::string reload = "swap";  // or "restart"

  // Reads `file`; throws ProjectFileError.
  static ProjectFile Read(const std::filesystem::path& file);
  // The project file a player started with `projectFolder` (--project, may be
  // empty) and `package` (--package, may be empty) goes by: the one in
  // --project, else the one beside the package, else the current folder's;
  // nothing when there is none. A --project without the file is an error.
  static std::optional<ProjectFile> Find(const std::filesystem::path& projectFolder,
                                         const std::filesystem::path& package);
  // The folders of the game folder the player runs and writes: "package"
  // (what `holmfast-pack build` makes) and "data".
  std::filesystem::path packageFolder() const { return folder / "package"; }
  std::filesystem::path dataFolder() const { return folder / "data"; }
};

class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Holmfast
