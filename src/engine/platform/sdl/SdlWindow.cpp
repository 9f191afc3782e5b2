/*
 * Opens an SDL window with an OpenGL context, calling SDL through a table of functions loaded at
 * run time. Each window holds one count on SDL's video subsystem, taken in Create and given back
 * by the destructor. Events are drained from SDL's queue and routed to the listener, and Present
 * swaps the buffers.
 */
#include "engine/platform/sdl/SdlWindow.h"

#include <cstdlib>
#include <cstring>

#include "engine/platform/sdl/SdlClipboard.h"
#include "engine/platform/sdl/SdlLibrary.h"

namespace engine {
namespace {

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool SdlWindow::WindowSystemPresent() {
  // Checked first, so that a machine without a display never loads SDL here.
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
  std::string error;
  const SdlFunctions* sdl = SdlLibrary().Get(error);
  if (!sdl || sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  // These two drivers start without showing anything. The name is compared before the subsystem is
  // quit, while the driver is still up.
  const bool shows = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  // SDL counts the inits, so this does not shut down the video of a window that is already open.
  sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height, GlApi api,
                                             std::string& error) {
  const SdlFunctions* sdl = SdlLibrary().Get(error);
  if (!sdl) return nullptr;
  if (sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + sdl->SDL_GetError();
    return nullptr;
  }
  // Made only after the init succeeded, because its destructor quits the subsystem on every later
  // return.
  std::unique_ptr<SdlWindow> self(new SdlWindow);
  self->sdl_ = sdl;
  self->api_ = api;
  self->width_ = width;
  self->height_ = height;
  const bool es = api == GlApi::Es30;
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // before both.
  sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  sdl->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = sdl->SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                        SDL_WINDOW_OPENGL);
  if (!window) {
    error = std::string("SDL window: ") + sdl->SDL_GetError();
    return nullptr;
  }
  self->window_ = window;
  SDL_GLContext context = sdl->SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("SDL OpenGL context: ") + sdl->SDL_GetError();
    return nullptr;
  }
  self->context_ = context;
  // Engine::Run paces the frames; waiting for the display's refresh in the
  // swap as well would pace them twice.
  sdl->SDL_GL_SetSwapInterval(0);
  return self;
}

SdlWindow::~SdlWindow() {
  // The reverse of creation: the context, its window, then the video subsystem.
  if (context_) sdl_->SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) sdl_->SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Framebuffer 0 is the window's own.
std::shared_ptr<GlDevice> SdlWindow::CreateDevice() const { return std::make_shared<GlDevice>(api_, 0, width_, height_); }

void SdlWindow::PollEvents(DisplayListener& listener) {
  SDL_Event event;
  while (sdl_->SDL_PollEvent(&event)) events_.Route(event, listener);
}

void SdlWindow::Present() { sdl_->SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// Each call makes a new object, so whoever needs to recognise it later must keep the pointer.
std::shared_ptr<Clipboard> SdlWindow::clipboard() const { return std::make_shared<SdlClipboard>(); }

void SdlWindow::SetTextInputRect(const Rect& rect) {
  if (rect.width <= 0 && rect.height <= 0) return;  // nothing edited: the input method keeps its place
  // SDL wants the top edge counted from the top: in a 600-pixel-high window, y 100 with height 20
  // gives 600 - 120 = 480.
  SDL_Rect r{static_cast<int>(rect.x), height_ - static_cast<int>(rect.y + rect.height), static_cast<int>(rect.width),
             static_cast<int>(rect.height)};
  sdl_->SDL_SetTextInputRect(&r);
}

void SdlWindow::Resize(int width, int height) {
  // The stored height is also what SetTextInputRect flips by.
  width_ = width;
  height_ = height;
  sdl_->SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
}

}  // namespace engine
