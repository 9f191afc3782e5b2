#pragma once
// Pixel tests of the UI through an EGL surfaceless context on Mesa's
// software rasteriser, in OpenGL 3.3 core or OpenGL ES 3.0: a 64x64 frame
// where a UI unit is a pixel, and frames compared with reference images
// within a tolerance. Without EGL the tests skip and say why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "support/OffscreenFrame.h"
#include "support/PixelCompare.h"
#include "support/SetupSkip.h"
#include "uikit/UiFixture.h"

namespace ui_test {

using engine::GlApi;
using Rgba = std::array<int, 4>;

constexpr int kSize = 64;

using testing_support::PixelAt;

// Within `tolerance` of the reference `name` in the folder `data` (see support/PixelCompare.h).
inline ::testing::AssertionResult LooksLike(const engine::Texture2D& frame, const std::filesystem::path& data,
                                            const std::string& name, int tolerance = 4) {
  return testing_support::MatchesReference(frame, data / name, tolerance);
}

class PixelFixture : public UiFixture, public ::testing::WithParamInterface<GlApi>,
                     protected testing_support::OffscreenFrame {
 protected:
  void SetUp() override {
    std::string error;
    if (!OpenContext(GetParam(), kSize, kSize, error)) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
    // 64 UI units from the bottom of the frame to the top: a unit is a pixel,
    // of the screen too, so that the pointer's pixels are the frame's.
    uiRoot->manualHeight = kSize;
    engine::Screen::SetResolution(kSize, kSize, false);
  }

  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    return DrawAndRead();
  }
  // An atlas of one 16x16 sprite: a 4-pixel red frame around green.
  std::shared_ptr<uikit::UIAtlas> FrameAtlas() {
    auto a = Atlas("frame atlas",
                   {{.name = "frame", .width = 16, .height = 16, .borderLeft = 4, .borderBottom = 4, .borderRight = 4,
                     .borderTop = 4}},
                   16, 16);
    std::vector<std::uint8_t> rgba(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool edge = x < 4 || y < 4 || x >= 12 || y >= 12;
        std::uint8_t* p = &rgba[(y * 16 + x) * 4];
        p[0] = edge ? 255 : 0, p[1] = edge ? 0 : 255, p[2] = 0, p[3] = 255;
      }
    auto texture = std::make_shared<engine::Texture2D>(16, 16, rgba);
    texture->filterMode = engine::FilterMode::Point;
    a->SetTexture(texture);
    return a;
  }

};

}  // namespace ui_test
