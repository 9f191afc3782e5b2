/*
 * Holds one function table for each sound library, in a static that is built on the first call and
 * shared by all callers.
 */
#include "engine/audio/AudioLibraries.h"

namespace engine {

// The sonames of the libraries the engine was built against.
LibraryTable<OpenAlFunctions>& OpenAlLibrary() {
  // The list macro expands once per function name, and the closing true completes the returned
  // expression.
  static LibraryTable<OpenAlFunctions> library({"libopenal.so.1"}, [](const SharedLibrary& lib, OpenAlFunctions& table) {
    return HOLMFAST_OPENAL_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true;
  });
  return library;
}

LibraryTable<VorbisFileFunctions>& VorbisFileLibrary() {
  static LibraryTable<VorbisFileFunctions> library(
      {"libvorbisfile.so.3"},
      [](const SharedLibrary& lib, VorbisFileFunctions& table) { return HOLMFAST_VORBISFILE_FUNCTIONS(HOLMFAST_BIND_FUNCTION) true; });
  return library;
}

}  // namespace engine
