#pragma once
// A desktop window with an OpenGL context, through SDL2. Under SDL's
// "offscreen" video driver the window is invisible and Swap does not wait
// for a display, so frames are read back explicitly.
#include <memory>
#include <string>

#include "engine/platform/Surface.h"
#include "engine/platform/sdl/WindowEvents.h"

namespace engine {

struct SdlFunctions;

class SdlWindow final : public Surface {
 public:
  // The window with its context current; nullptr with `error` set when SDL's
  // video or a context of that API is not available.
  static std::unique_ptr<SdlWindow> Create(const std::string& title, int width, int height, GlApi api,
                                           std::string& error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts with a driver
  // that shows windows (not "offscreen" or "dummy").
  static bool WindowSystemPresent();

  bool windowed() const override { return true; }
  GlApi api() const { return api_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // A device drawing into the window (framebuffer 0).
  std::shared_ptr<GlDevice> CreateDevice() const override;
  // The window's events: input, translated, and focus and close to the
  // listener; size changes to Screen::OnWindowResized.
  void PollEvents(DisplayListener& listener) override;
  // Shows the frame drawn since the last swap.
  void Present() override;
  // Gives the window a new size (the device's screen size is the caller's).
  void Resize(int width, int height) override;
  // The desktop's clipboard (SdlClipboard).
  std::shared_ptr<Clipboard> clipboard() const override;
  // SDL_SetTextInputRect, in the window's pixels from its top left.
  void SetTextInputRect(const Rect& rect) override;

 private:
  SdlWindow() = default;

  const SdlFunctions* sdl_ = nullptr;
  GlApi api_ = GlApi::Desktop33;
  int width_ = 0, height_ = 0;
  void* window_ = nullptr;
  void* context_ = nullptr;
  WindowEvents events_;
};

}  // namespace engine
