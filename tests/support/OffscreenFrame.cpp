/*
 * Gives a pixel test a GL context, its device and a render pipeline. OpenContext must have
 * returned true before DrawAndRead, which uses the device and pipeline without a check. The device
 * is also the engine's current one, so the destructor clears that setting.
 */
#include "support/OffscreenFrame.h"

#include <cstdlib>

#include "engine/render/Graphics.h"

namespace testing_support {

std::string ApiName(const ::testing::TestParamInfo<engine::GlApi>& info) {
  return info.param == engine::GlApi::Es30 ? "GLES30" : "GL33";
}

bool CanDrawOffscreen(std::string& error) {
  setenv("LP_NUM_THREADS", "2", 1);
  // Either API is enough: ES 3.0 is tried only when desktop 3.3 gives no context.
  return engine::EglContext::Create(engine::GlApi::Desktop33, 1, 1, error) ||
         engine::EglContext::Create(engine::GlApi::Es30, 1, 1, error);
}

OffscreenFrame::~OffscreenFrame() {
  // Without a device nothing was set, so the engine's setting is left alone.
  if (device) engine::Graphics::SetDevice(nullptr);
}

bool OffscreenFrame::OpenContext(engine::GlApi api, int width, int height, std::string& error) {
  // llvmpipe would otherwise start a thread for every core.
  setenv("LP_NUM_THREADS", "2", 1);
  context = engine::EglContext::Create(api, width, height, error);
  if (!context) return false;
  device = context->CreateDevice();
  engine::Graphics::SetDevice(device);
  pipeline = std::make_unique<engine::RenderPipeline>(*device);
  return true;
}

std::shared_ptr<engine::Texture2D> OffscreenFrame::DrawAndRead() {
  pipeline->Render();
  return engine::Graphics::ReadPixels(*device, nullptr);
}

}  // namespace testing_support
