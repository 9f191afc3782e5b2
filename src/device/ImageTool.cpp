#include "device/ImageTool.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace Holmfast {
namespace {

constexpr std::uint8_t kPngStart[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kPngEnd[] = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
constexpr std::uint8_t kJpegStart[] = {0xFF, 0xD8};
constexpr std::uint8_t kJfif[] = {0x4A, 0x46, 0x49, 0x46, 0x00};
constexpr std::uint8_t kJpegEnd[] = {0xFF, 0xD9};

// Owns the open stream and closes it on destruction. The path is only borrowed for log texts, so
// the string must outlive this object.
class ImageFile {
 public:
  ImageFile(std::FILE* file, const std::string& path) : file_(file), path_(path) {}
  ~ImageFile() { std::fclose(file_); }

  // The bytes at `offset` from the start (from the end when `fromEnd`) are
  // `expected`. Running past the end is a plain no.
  template <std::size_t N>
  bool Holds(long offset, bool fromEnd, const std::uint8_t (&expected)[N]) {
    // From the end, the mark's own length is taken off: offset 0 with the 12 bytes of kPngEnd
    // seeks to -12, so exactly the last 12 bytes are compared.
    if (std::fseek(file_, fromEnd ? offset - static_cast<long>(N) : offset, fromEnd ? SEEK_END : SEEK_SET) != 0) {
      // Seeking before the start: the file is shorter than the mark.
      if (errno != EINVAL) engine::Log::Error(fmt::format("{}: {}", path_, std::strerror(errno)));
      return false;
    }
    for (std::uint8_t want : expected) {
      const int got = std::fgetc(file_);
      if (got == EOF) {
        if (std::ferror(file_)) engine::Log::Error(fmt::format("{}: {}", path_, std::strerror(errno)));
        return false;
      }
      if (static_cast<std::uint8_t>(got) != want) return false;
    }
    return true;
  }

 private:
  std::FILE* file_;
  const std::string& path_;
};

}  // namespace

bool ImageTool::CheckImageReadyOk(const std::string& imagePath) {
  std::FILE* file = std::fopen(imagePath.c_str(), "rb");
  if (!file) {
    if (errno != ENOENT) engine::Log::Error(fmt::format("{}: {}", imagePath, std::strerror(errno)));
    return false;
  }
  ImageFile image(file, imagePath);
  if (image.Holds(0, false, kPngStart)) return image.Holds(0, true, kPngEnd);
  // A JPEG without the JFIF tag at byte 6 is answered false even when it is complete.
  if (image.Holds(0, false, kJpegStart) && image.Holds(6, false, kJfif)) return image.Holds(0, true, kJpegEnd);
  return false;
}

}  // namespace Holmfast
