/*
 * Builds an archive with libzip from a map of names to contents, and throws when creating, filling
 * or writing it fails.
 */
#include "support/ZipPackage.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

void WriteZip(const std::string& archivePath, const std::map<std::string, std::string>& entries) {
  int error = 0;
  zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + archivePath);
  for (auto& [name, content] : entries) {
    // The last argument 0 leaves the buffer with the caller: libzip reads it during zip_close, so
    // `entries` must stay alive until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      // The source still belongs to us only when adding failed; after a successful add the archive
      // owns it.
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + archivePath);
}

}  // namespace testing_support
