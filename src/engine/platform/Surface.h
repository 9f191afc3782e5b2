#pragma once
// What a display draws into, and how a program opens one. A surface is a
// window with its OpenGL context or an off-screen context; the program that
// starts the engine hands in the back ends it has (DisplayBackends), so the
// engine links no window system: the desktop's are in platform/sdl and
// platform/egl, and a phone build supplies its own GLES context.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/RenderMath.h"
#include "engine/render/gl/GlDevice.h"

namespace engine {

class Clipboard;
struct InputEvent;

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

class Surface {
 public:
  virtual ~Surface() = default;

  // Shown to a player (a window), rather than drawn off-screen.
  virtual bool windowed() const = 0;
  // A device drawing into the surface, its screen the surface's size.
  virtual std::shared_ptr<GlDevice> CreateDevice() const = 0;
  // Between frames: the window's events; off-screen there are none.
  virtual void PollEvents(DisplayListener&) {}
  // Shows the frame drawn since the last one; off-screen the framebuffer keeps it.
  virtual void Present() {}
  // Gives a window a new size (the device's screen size is the caller's).
  virtual void Resize(int, int) {}
  // The system's clipboard the surface gives access to, or nullptr.
  virtual std::shared_ptr<Clipboard> clipboard() const { return nullptr; }
  // Where the caret of the text being edited stands, in the surface's pixels
  // with the origin at the bottom left (zero size: nothing is edited), so
  // that an input method puts its candidates beside it; off-screen no one
  // shows them.
  virtual void SetTextInputRect(const Rect&) {}
};

// The surfaces a program can open. Each opener answers nullptr with `error`
// set when that API cannot be had; a missing opener means the program has
// no such back end.
struct DisplayBackends {
  std::function<std::unique_ptr<Surface>(const std::string& title, int width, int height, GlApi api,
                                         std::string& error)>
      window;
  std::function<std::unique_ptr<Surface>(int width, int height, GlApi api, std::string& error)> offScreen;
  // A window system is there to show a window in.
  std::function<bool()> windowSystemPresent;
};

}  // namespace engine
