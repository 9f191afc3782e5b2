/*
 * Makes a new game folder from the embedded templates, and builds a project's content folder from
 * its version data and Lua scripts. WriteNewGame and BuildGame are independent of each other; both
 * check their input before they create anything and report a refusal as std::runtime_error.
 */
#include "tools/pack/GameFolder.h"

#include <cctype>
#include <map>
#include <stdexcept>
#include <string_view>

#include "engine/io/Files.h"
#include "patch/VersionCfg.h"
#include "script/ScriptBundles.h"

namespace Holmfast::pack {
namespace fs = std::filesystem;

// Made by the build from src/tools/pack/templates (cmake/EmbedText.cmake).
const std::map<std::string, std::string_view>& GameTemplateFiles();

namespace {

bool IsGameName(const std::string& name) {
  if (name.empty()) return false;
  // The loop takes unsigned char because std::isalnum is undefined for negative values, which a
  // plain char may hold.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// The inserted name is not searched again. With "a {{name}} b" and "fox", the marker is found at
// 2, the search goes on at 10, and the result is "a fox b".
std::string Filled(std::string_view text, const std::string& name) {
  static constexpr std::string_view kName = "{{name}}";
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(kName, at)) != std::string_view::npos; at = found + kName.size())
    out.append(text.substr(at, found - at)).append(name);
  return out.append(text.substr(at));
}

}  // namespace

std::vector<std::string> WriteNewGame(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  // A missing folder passes, and so does an empty one; a plain file at that path is refused.
  if (fs::exists(folder, ec) && !(fs::is_directory(folder, ec) && fs::is_empty(folder, ec)))
    throw std::runtime_error(folder.string() + " exists and is not an empty folder; a new game needs a folder of its own");
  if (!IsGameName(name))
    throw std::runtime_error("a game's name is letters, digits, '_' and '-', not \"" + name + "\" (give --name)");
  std::vector<std::string> written;
  for (const auto& [path, text] : GameTemplateFiles()) {
    const fs::path file = folder / path;
    engine::files::CreateDirectories(file.parent_path().string());
    engine::files::WriteAtomic(file.string(), Filled(text, name));
    written.push_back(path);
  }
  return written;
}

GameBuild BuildGame(const ProjectFile& project, const fs::path& out) {
  VersionConfig record;
  record.version = project.version;
  record.package_name = project.packageName;
  const fs::path scripts = project.folder / "lua";
  // Checked before `out` is created, so a project without scripts leaves no output behind.
  if (!fs::is_directory(scripts)) throw std::runtime_error(scripts.string() + ": no such folder of scripts");
  engine::files::CreateDirectories(out.string());
  record_json::Save((out / "version.json").string(), record.ToJsonLine());
  const auto packed = ScriptBundles::Pack(scripts.string(), (out / "lua").string());
  return {record.version, packed.scripts, static_cast<int>(packed.bundles.size())};
}

}  // namespace Holmfast::pack
