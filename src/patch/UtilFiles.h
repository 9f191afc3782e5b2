#pragma once
// Util: clearing the data directory when a newer package is installed.
#include <string>

namespace Holmfast::Util {

// Deletes every direct subdirectory of strPath (with everything below it)
// unless its full path contains "clientcatch" (the client cache survives),
// and every file directly in strPath. An empty path deletes nothing and
// logs an error; a path that is no directory has nothing to delete. A file
// or directory that cannot be deleted throws std::filesystem::filesystem_error.
void deleteTmpFiles(const std::string& strPath);

}  // namespace Holmfast::Util
