#pragma once
// An off-screen OpenGL context: EGL on Mesa's surfaceless platform, with no
// window and no pbuffer; the "screen" is a framebuffer of the given size.
// What tests, CI and servers draw with.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Surface.h"

namespace engine {

class EglContext final : public Surface {
 public:
  // The context, current on this thread; nullptr with `error` set when the
  // platform, the display or a context of that API cannot be had.
  static std::unique_ptr<EglContext> Create(GlApi api, int width, int height, std::string& error);
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  bool windowed() const override { return false; }
  GlApi api() const { return api_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The framebuffer that stands in for the screen.
  std::uint32_t framebuffer() const { return framebuffer_; }
  // A device drawing through this context, its screen this framebuffer.
  std::shared_ptr<GlDevice> CreateDevice() const override;

 private:
  EglContext() = default;

  GlApi api_ = GlApi::Desktop33;
  int width_ = 0, height_ = 0;
  void* display_ = nullptr;
  void* context_ = nullptr;
  std::uint32_t framebuffer_ = 0, colourBuffer_ = 0, depthBuffer_ = 0;
};

}  // namespace engine
