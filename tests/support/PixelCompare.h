#pragma once
// Pixel tests compare a frame read back from the renderer with a small
// reference image: every channel of every pixel within a tolerance. A frame
// that differs is saved as actual-<name> in the temporary folder, for a look.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "engine/render/Texture2D.h"

namespace testing_support {

// The image of a PNG or JPEG file, or nullptr (the failure recorded).
std::shared_ptr<engine::Texture2D> LoadImage(const std::filesystem::path& path);

// RGBA of pixel (x, y), y from the top.
std::array<int, 4> PixelAt(const engine::Texture2D& image, int x, int y);

::testing::AssertionResult MatchesReference(const engine::Texture2D& frame, const std::filesystem::path& reference,
                                            int tolerance);

}  // namespace testing_support
