#pragma once
// The screen a program draws on: a desktop window through SDL2 when there is
// a window system, an EGL surfaceless framebuffer otherwise. It owns the
// context and its device, draws each frame through the RenderPipeline, and
// between frames hands the window's events on.
#include <SDL2/SDL_events.h>

#include <memory>
#include <string>

#include "engine/EglContext.h"
#include "engine/GuiRenderer.h"
#include "engine/InputSdl.h"
#include "engine/RenderPipeline.h"
#include "engine/SdlWindow.h"
#include "engine/Texture2D.h"

namespace engine {

enum class DisplayKind { Auto, Window, OffScreen };

// What the window tells its program between frames.
class DisplayListener {
 public:
  virtual void OnInput(const InputEvent& event) = 0;
  virtual void OnFocus(bool focused) = 0;
  // The close button, or the system asking the program to quit.
  virtual void OnCloseRequested() = 0;

 protected:
  ~DisplayListener() = default;
};

// Where a window's SDL events go: input, translated, and focus and close to
// the listener; size changes to Screen::OnWindowResized.
class WindowEvents {
 public:
  void Route(const SDL_Event& event, DisplayListener& listener);

 private:
  SdlInputTranslator translator_;
};

class Display {
 public:
  // Auto picks a window when a window system is there, else off-screen (and
  // falls back to off-screen when the window cannot be made). OpenGL 3.3
  // core, or OpenGL ES 3.0 where only that can be had. The device becomes
  // the engine's (Graphics::device). nullptr with `error` set when nothing
  // can be opened.
  static std::unique_ptr<Display> Open(DisplayKind kind, const std::string& title, int width, int height,
                                       std::string& error);
  // DISPLAY or WAYLAND_DISPLAY is set and SDL's video starts with a driver
  // that shows windows (not "offscreen" or "dummy").
  static bool WindowSystemPresent();

  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  bool windowed() const { return window_ != nullptr; }
  GlApi api() const { return device_->api(); }
  GraphicsDevice& device() const { return *device_; }

  // Between frames: the window's events; off-screen there are none.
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
  void Attach(std::shared_ptr<GlDevice> device);

  std::unique_ptr<EglContext> offScreen_;
  std::unique_ptr<SdlWindow> window_;
  std::shared_ptr<GlDevice> device_;
  std::unique_ptr<RenderPipeline> pipeline_;
  std::unique_ptr<GuiRenderer> gui_;  // before the device and context go
  WindowEvents events_;
  int sizeListener_ = 0;
};

}  // namespace engine
