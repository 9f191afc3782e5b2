#pragma once
// Packs a folder tree into a UPK archive (layout in UpkFormat.h).
#include <string>

#include "patch/CodeProgress.h"
#include "patch/UpkFormat.h"

namespace Holmfast {

class MyPackRes {
 public:
  // Packs every file below `folderpath` except ".meta" files into the
  // archive `upkfilepath`, which is written beside and renamed into place.
  // Within each folder its files come first, then its subfolders, each in
  // byte order of their names, so the same tree always packs to the same
  // bytes. Reports SetProgressPercent(total, written) once per data chunk.
  // Throws std::system_error / std::filesystem_error for file-system
  // failures and UpkError when the content does not fit 32-bit sizes.
  static void PackFolder(const std::string& folderpath, const std::string& upkfilepath, CodeProgress* progress);
};

}  // namespace Holmfast
