/*
 * Reads one whole entry of a zip archive into memory through libzip, which is opened on first use.
 * ReadEntry opens the archive, asks for the entry's size, then fills a buffer of that size. Each
 * failure returns nullopt with a message naming the archive, and the two smart pointers close what
 * was opened on every path out.
 */
#include "engine/io/ZipArchive.h"

#include <zip.h>

#include <memory>

#include "engine/core/SharedLibrary.h"

#define HOLMFAST_LIBZIP_FUNCTIONS(X)                                                                         \
  X(zip_open) X(zip_discard) X(zip_error_init_with_code) X(zip_error_strerror) X(zip_error_fini) X(zip_stat_init) \
  X(zip_stat) X(zip_fopen) X(zip_fclose) X(zip_strerror) X(zip_fread) X(zip_file_strerror)

namespace engine {
namespace {

// libzip, opened with the first package read from a zip (a phone's): the
// desktop's runs read files.
struct ZipFunctions {
  HOLMFAST_LIBZIP_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

LibraryTable<ZipFunctions>& ZipLibrary() {
  // The soname of the libzip the engine was built against.
  static LibraryTable<ZipFunctions> library({"libzip.so.4"}, [](const SharedLibrary& lib, ZipFunctions& table) {
    // The closing true completes the expression that the macro's items leave open.
    return HOLMFAST_LIBZIP_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true;
  });
  return library;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ZipArchive::ReadEntry(const std::string& archivePath,
                                                               const std::string& entry, std::string& error) {
  const ZipFunctions* zip = ZipLibrary().Get(error);
  if (!zip) {
    error = archivePath + ": zip archives cannot be read: " + error;
    return std::nullopt;
  }
  int code = 0;
  // The archive is only read, so discarding it is enough: there are no changes to write back.
  std::unique_ptr<zip_t, decltype(zip->zip_discard)> archive(zip->zip_open(archivePath.c_str(), ZIP_RDONLY, &code),
                                                             zip->zip_discard);
  if (!archive) {
    zip_error_t ze;
    // Without an archive handle the message must be made from the bare code. It is copied into
    // error before zip_error_fini releases ze.
    zip->zip_error_init_with_code(&ze, code);
    error = archivePath + ": " + zip->zip_error_strerror(&ze);
    zip->zip_error_fini(&ze);
    return std::nullopt;
  }
  zip_stat_t stat;
  zip->zip_stat_init(&stat);
  // The size must be known, as it sets both the buffer's length and the end of the read loop.
  if (zip->zip_stat(archive.get(), entry.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    error = archivePath + "!/" + entry + ": no such entry";
    return std::nullopt;
  }
  // Declared after archive, so it is destroyed first: the entry is closed before its archive goes.
  std::unique_ptr<zip_file_t, decltype(zip->zip_fclose)> file(zip->zip_fopen(archive.get(), entry.c_str(), 0),
                                                              zip->zip_fclose);
  if (!file) {
    error = archivePath + "!/" + entry + ": " + zip->zip_strerror(archive.get());
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(stat.size);
  zip_uint64_t done = 0;
  // A read may deliver less than asked, so it repeats from where it stopped. Zero before the full
  // size counts as a failure too, which keeps a short entry from looping forever; an empty entry
  // skips the loop.
  while (done < stat.size) {
    zip_int64_t n = zip->zip_fread(file.get(), data.data() + done, stat.size - done);
    if (n <= 0) {
      error = archivePath + "!/" + entry + ": " + zip->zip_file_strerror(file.get());
      return std::nullopt;
    }
    done += static_cast<zip_uint64_t>(n);
  }
  return data;
}

}  // namespace engine
