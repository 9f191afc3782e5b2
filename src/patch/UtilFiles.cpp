#include "patch/UtilFiles.h"

#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace Holmfast::Util {
namespace fs = std::filesystem;

void deleteTmpFiles(const std::string& strPath) {
  if (strPath.empty()) {
    // An empty path would name the working directory: refuse rather than guess.
    engine::Log::Error("deleteTmpFiles: empty path, nothing deleted");
    return;
  }
  std::error_code ec;
  if (!fs::is_directory(strPath, ec)) return;

  // Collect first, so deleting never disturbs the listing.
  std::vector<fs::path> directories, files;
  for (const fs::directory_entry& entry : fs::directory_iterator(strPath)) {
    // A link to a directory is removed as a link; what it points to stays.
    if (entry.is_directory() && !entry.is_symlink())
      directories.push_back(entry.path());
    else
      files.push_back(entry.path());
  }
  for (const fs::path& directory : directories)
    if (directory.string().find("clientcatch") == std::string::npos) fs::remove_all(directory);
  for (const fs::path& file : files) fs::remove(file);
}

}  // namespace Holmfast::Util
