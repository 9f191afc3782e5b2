/*
 * Decodes a reference image and compares a frame with it channel by channel, turning the outcome
 * into a gtest assertion result. MatchesReference loads the reference through LoadImage, checks
 * the sizes, then reads both images through PixelAt; its failing paths write the frame out as a
 * PNG before they build their message. The size check has to come before the pixel loop, since
 * PixelAt does no bounds check of its own.
 */
#include "support/PixelCompare.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

std::shared_ptr<engine::Texture2D> LoadImage(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto image = engine::Texture2D::Decode(bytes, error);
  // EXPECT records the failure without leaving the function, so the caller still gets the null
  // image and has to test for it.
  EXPECT_TRUE(image) << path << ": " << error;
  return image;
}

std::array<int, 4> PixelAt(const engine::Texture2D& image, int x, int y) {
  const auto& p = image.GetRawTextureData();
  // Four bytes a pixel, rows without padding: in an image 10 wide, pixel (3, 2) starts at (2 * 10
  // + 3) * 4 = 92.
  const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

::testing::AssertionResult MatchesReference(const engine::Texture2D& frame, const std::filesystem::path& reference,
                                            int tolerance) {
  const std::string name = reference.filename().string();
  const auto saved = std::filesystem::temp_directory_path() / ("actual-" + name);
  auto fail = [&] {
    const auto png = frame.EncodeToPNG();
    std::ofstream(saved, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return ::testing::AssertionFailure();
  };
  auto expected = LoadImage(reference);
  if (!expected) return fail() << "no reference " << name << " (frame saved as " << saved << ")";
  if (expected->width() != frame.width() || expected->height() != frame.height())
    return fail() << name << " is " << expected->width() << "x" << expected->height() << ", the frame "
                  << frame.width() << "x" << frame.height() << " (frame saved as " << saved << ")";
  int differing = 0;
  std::string first;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const auto a = PixelAt(frame, x, y), e = PixelAt(*expected, x, y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - e[c]) > tolerance) {
          // The count is of pixels, not channels: the break below leaves a pixel at its first
          // channel out of tolerance. The old value is 0 just once, so `first` keeps the topmost,
          // then leftmost, differing pixel.
          if (!differing++)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a[0]) + " " +
                    std::to_string(a[1]) + " " + std::to_string(a[2]) + " " + std::to_string(a[3]) + ", expected " +
                    std::to_string(e[0]) + " " + std::to_string(e[1]) + " " + std::to_string(e[2]) + " " +
                    std::to_string(e[3]);
          break;
        }
    }
  if (!differing) return ::testing::AssertionSuccess();
  return fail() << name << ": " << differing << " pixels differ, first " << first << " (frame saved as " << saved
                << ")";
}

}  // namespace testing_support
