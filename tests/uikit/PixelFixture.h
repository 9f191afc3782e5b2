#pragma once
// Pixel tests of the UI through an EGL surfaceless context on Mesa's
// software rasteriser, in OpenGL 3.3 core or OpenGL ES 3.0: a 64x64 frame
// where a UI unit is a pixel, and frames compared with reference images
// within a tolerance. Without EGL the tests skip and say why.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/EglContext.h"
#include "engine/Graphics.h"
#include "engine/RenderPipeline.h"
#include "uikit/UiFixture.h"

namespace ui_test {

using engine::GlApi;
using Rgba = std::array<int, 4>;

constexpr int kSize = 64;

inline Rgba PixelAt(const engine::Texture2D& image, int x, int y) {
  const auto& p = image.GetRawTextureData();
  const std::size_t at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// How many pixels differ from the reference image by more than `tolerance`
// in some channel; a frame that differs is kept as actual-<name> in the
// temporary folder for a look. `data` is the folder of the references.
inline ::testing::AssertionResult LooksLike(const engine::Texture2D& frame, const std::filesystem::path& data,
                                            const std::string& name, int tolerance = 4) {
  std::ifstream in(data / name, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto saved = std::filesystem::temp_directory_path() / ("actual-" + name);
  auto save = [&] {
    const auto png = frame.EncodeToPNG();
    std::ofstream(saved, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  };
  std::string error;
  auto reference = engine::Texture2D::Decode(bytes, error);
  if (!reference) {
    save();
    return ::testing::AssertionFailure() << name << ": " << error << " (frame saved as " << saved << ")";
  }
  int differing = 0;
  std::string first;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const Rgba a = PixelAt(frame, x, y), e = PixelAt(*reference, x, y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(a[c] - e[c]) > tolerance) {
          if (!differing++)
            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(a[0]) + " " +
                    std::to_string(a[1]) + " " + std::to_string(a[2]) + ", expected " + std::to_string(e[0]) + " " +
                    std::to_string(e[1]) + " " + std::to_string(e[2]);
          break;
        }
    }
  if (!differing) return ::testing::AssertionSuccess();
  save();
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, first " << first
                                       << " (frame saved as " << saved << ")";
}

class PixelFixture : public UiFixture, public ::testing::WithParamInterface<GlApi> {
 protected:
  void SetUp() override {
    setenv("LP_NUM_THREADS", "2", 1);
    std::string error;
    context = engine::EglContext::Create(GetParam(), kSize, kSize, error);
    if (!context) GTEST_SKIP() << "no EGL surfaceless context: " << error;
    device = context->CreateDevice();
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);
    // 64 UI units from the bottom of the frame to the top: a unit is a pixel.
    uiRoot->manualHeight = kSize;
  }
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }

  std::shared_ptr<engine::Texture2D> RenderFrame() {
    Frame();
    pipeline->Render();
    return engine::Graphics::ReadPixels(*device, nullptr);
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

  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
};

}  // namespace ui_test
