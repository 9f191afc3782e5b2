#pragma once
// Where a resource is read from: the read-only package or, when patched,
// the writable data directory; as a URL for the loader or as a file path.
// The two lists are the current client's.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Routine.h"

namespace Holmfast {

class GlobalPath {
 public:
  // Relative names of the files patched into the data directory ("patchMd5.lua").
  static std::vector<std::string>& localPaths();
  // The package's own files and their MD5 texts ("addPatchMd5.lua").
  static std::map<std::string, std::string>& packageMd5Infos();

  // Reloads both lists, then queues `complateFunc` to the main-thread
  // dispatcher, so it runs in its next step and never within this routine.
  static engine::Routine InitLocalPaths(std::function<void()> complateFunc);

  static bool LocalExists(const std::string& resName);
  // True for a line "name<TAB>md5<TAB>third" whose name the package holds with exactly that MD5.
  static bool PackageExists(const std::string& info);

  static std::string GetRelPath(const std::string& resName);
  static std::string GetPlatFormPath(const std::string& resName, bool bDataPath);
  static std::string GetLocalPlatFormPath(const std::string& name);
  static std::string GetSrcResPath() { return "Assets/ResForPackage/"; }
  static std::string GetDrivesInfo();

  // The list parsers, for the loader above and for tools.
  static std::vector<std::string> ParsePatchList(const std::string& text);
  static std::map<std::string, std::string> ParsePackageList(const std::string& text);
};

}  // namespace Holmfast

namespace Holmfast::Util {

// The folder of the debug tools' files: beside the application data in the
// editors, else the package's "debug_file/"; the client's, kept once known.
const std::string& doLuaToolFilePath();

}  // namespace Holmfast::Util
