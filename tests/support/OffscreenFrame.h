#pragma once
// What every pixel test stands on: an EGL surfaceless context on Mesa's
// software rasteriser (OpenGL 3.3 core or OpenGL ES 3.0), its device set as
// the engine's, and a render pipeline; a frame is run, drawn and read back.
// Fixtures derive from it and skip, saying why, when no context can be made.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/platform/egl/EglContext.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlDevice.h"

namespace testing_support {

// Whether this machine gives an off-screen context of either API, as the
// player needs; false with `error` saying why (llvmpipe limited to 2 threads).
bool CanDrawOffscreen(std::string& error);

// The test name suffix of an API: "GL33" or "GLES30".
std::string ApiName(const ::testing::TestParamInfo<engine::GlApi>& info);

class OffscreenFrame {
 protected:
  ~OffscreenFrame();

  // False, with `error` set, when the machine has no EGL context to give.
  bool OpenContext(engine::GlApi api, int width, int height, std::string& error);
  // Draws every camera and reads the frame back (rows from the top).
  std::shared_ptr<engine::Texture2D> DrawAndRead();

  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
};

}  // namespace testing_support

namespace engine {
// How a test shows an API (its row's value in a test listing).
inline void PrintTo(GlApi api, std::ostream* os) { *os << (api == GlApi::Es30 ? "GLES30" : "GL33"); }
}  // namespace engine
