#pragma once
// The screen a program draws on: a window when there is a window system, an
// off-screen framebuffer otherwise, each from the back ends the program
// hands in. It owns the surface and its device, draws each frame through the
// RenderPipeline, and between frames hands the window's events on. While
// open it puts its surface's clipboard, if any, in use for the client.
#include <memory>
#include <string>

#include "engine/gui/GuiRenderer.h"
#include "engine/platform/Surface.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture2D.h"

namespace engine {

enum class DisplayKind { Auto, Window, OffScreen };

class Display {
 public:
  // Auto picks a window when a window system is there, else off-screen (and
  // falls back to off-screen when the window cannot be made). OpenGL 3.3
  // core, or OpenGL ES 3.0 where only that can be had. The device becomes
  // the engine's (Graphics::device). nullptr with `error` set when nothing
  // can be opened.
  static std::unique_ptr<Display> Open(const DisplayBackends& backends, DisplayKind kind, const std::string& title,
                                       int width, int height, std::string& error);

  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool windowed() const { return surface_->windowed(); }
  GlApi api() const { return device_->api(); }
  GraphicsDevice& device() const { return *device_; }

  // Between frames: the window's events (off-screen there are none), after
  // telling the surface where the caret of the text being edited is now
  // (Input::textInputRect), when it moved.
  void PollEvents(DisplayListener& listener);
  // The frame: every enabled camera, or the default background when there
  // is none, and over it the GUI frame of this engine frame.
  void Draw();
  // The frame drawn, rows from the top; read it before Present.
  std::shared_ptr<Texture2D> ReadFrame() const;
  // Shows the frame in the window; off-screen the framebuffer keeps it.
  void Present();

 private:
  Display() = default;
  void Attach(std::unique_ptr<Surface> surface);

  std::unique_ptr<Surface> surface_;
  std::shared_ptr<GlDevice> device_;
  std::unique_ptr<RenderPipeline> pipeline_;
  std::unique_ptr<GuiRenderer> gui_;  // before the device and surface go
  int sizeListener_ = 0;
  std::shared_ptr<Clipboard> clipboard_;
  Rect textInputRect_;  // as the surface was last told
};

}  // namespace engine
