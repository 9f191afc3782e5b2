#pragma once
// A game folder a team owns: `holmfast-pack new` writes it from the
// templates of src/tools/pack/templates, `holmfast-pack build` makes the
// content folder its package carries from its scripts and holmfast.json.
#include <filesystem>
#include <string>
#include <vector>

#include "startup/ProjectFile.h"

namespace Holmfast::pack {

// Writes a new game named `name` into `folder`, which must not exist or be
// empty; returns the files written, relative to it. A name is letters,
// digits, '_' and '-' (it goes into scripts and the package name). Throws
// std::runtime_error.
std::vector<std::string> WriteNewGame(const std::filesystem::path& folder, const std::string& name);

struct GameBuild {
  std::string version;
  int scripts = 0, bundles = 0;
};

// Writes the build of `project` into `out`: version.json (the project's
// version and package name) and the script bundles of its lua/ folder in
// out/lua. Throws std::runtime_error.
GameBuild BuildGame(const ProjectFile& project, const std::filesystem::path& out);

}  // namespace Holmfast::pack
