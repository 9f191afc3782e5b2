/*
 * Holds the single table of libav functions that the video code shares, constructed on the first
 * call.
 */
#include "engine/video/LibAvLibrary.h"

// The sonames of the versions the engine was built against.
#define HOLMFAST_SONAME(name, major) "lib" name ".so." AV_STRINGIFY(major)

namespace engine {

LibraryTable<LibAvFunctions>& LibAvLibrary() {
  // Major versions are part of the file names because the ABI changes with them: major 61 of
  // avformat gives "libavformat.so.61".
  static LibraryTable<LibAvFunctions> library(
      {HOLMFAST_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), HOLMFAST_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
       HOLMFAST_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), HOLMFAST_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
       HOLMFAST_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)},
      [](const SharedLibrary& lib, LibAvFunctions& table) { return HOLMFAST_LIBAV_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true; });
  return library;
}

}  // namespace engine
