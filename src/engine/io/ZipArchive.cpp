#include "engine/io/ZipArchive.h"

#include <zip.h>

#include <memory>

namespace engine {

std::optional<std::vector<std::uint8_t>> ZipArchive::ReadEntry(const std::string& archivePath,
                                                               const std::string& entry, std::string& error) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_discard)> archive(zip_open(archivePath.c_str(), ZIP_RDONLY, &code),
                                                         &zip_discard);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    error = archivePath + ": " + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return std::nullopt;
  }
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive.get(), entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    error = archivePath + "!/" + entry + ": no such entry";
    return std::nullopt;
  }
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive.get(), entry.c_str(), 0), &zip_fclose);
  if (!file) {
    error = archivePath + "!/" + entry + ": " + zip_strerror(archive.get());
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(stat.size);
  zip_uint64_t done = 0;
  while (done < stat.size) {
    zip_int64_t n = zip_fread(file.get(), data.data() + done, stat.size - done);
    if (n <= 0) {
      error = archivePath + "!/" + entry + ": " + zip_file_strerror(file.get());
      return std::nullopt;
    }
    done += static_cast<zip_uint64_t>(n);
  }
  return data;
}

}  // namespace engine
