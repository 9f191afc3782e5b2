/*
 * Opens a desktop window through SDL or an EGL framebuffer without one, and draws the engine's
 * frames into it. Open tries the context APIs in turn and passes the first device it gets to
 * Attach, which builds the renderers on it and makes it the engine's device. A frame is then
 * PollEvents, Draw, perhaps ReadFrame, and Present. A size change travels from the SDL event
 * through Screen to the listener set in Attach, which resizes window and device together.
 */
#include "engine/Display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Log.h"

namespace engine {
namespace {

// In order of preference: Open stops at the first one that gives a context.
constexpr GlApi kApis[] = {GlApi::Desktop33, GlApi::Es30};

const char* NameOf(GlApi api) { return api == GlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

// A variable set to the empty string counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

void WindowEvents::Route(const SDL_Event& event, DisplayListener& listener) {
  // The translator sees every event: it follows the window's size itself.
  if (auto input = translator_.Translate(event)) {
    listener.OnInput(*input);
    return;
  }
  if (event.type == SDL_QUIT) {
    listener.OnCloseRequested();
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: Screen::OnWindowResized(event.window.data1, event.window.data2); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: listener.OnFocus(true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: listener.OnFocus(false); break;
    case SDL_WINDOWEVENT_CLOSE: listener.OnCloseRequested(); break;
    default: break;
  }
}

// The variables come first, so a machine with neither is answered without starting SDL. SDL counts
// subsystem starts, so the quit below undoes only this one and leaves video that is already in use
// running.
bool Display::WindowSystemPresent() {
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool shows = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shows;
}

std::unique_ptr<Display> Display::Open(DisplayKind kind, const std::string& title, int width, int height,
                                       std::string& error) {
  std::unique_ptr<Display> self(new Display);
  std::string reasons;
  // Collects one reason per API, as in "OpenGL 3.3 core: a; OpenGL ES 3.0: b".
  auto note = [&](GlApi api, const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + std::string(NameOf(api)) + ": " + reason;
  };
  if (kind == DisplayKind::Window || (kind == DisplayKind::Auto && WindowSystemPresent())) {
    for (GlApi api : kApis) {
      std::string reason;
      if ((self->window_ = SdlWindow::Create(title, width, height, api, reason))) break;
      note(api, reason);
    }
    if (self->window_) {
      // Engine::Run paces the frames; waiting for the display's refresh in
      // the swap as well would pace them twice.
      SDL_GL_SetSwapInterval(0);
      self->Attach(self->window_->CreateDevice());
      return self;
    }
    if (kind == DisplayKind::Window) {
      error = "no window: " + reasons;
      return nullptr;
    }
    Log::Warning("No window (" + reasons + "); drawing off-screen");
    // The window's failures are logged by now; an off-screen error lists only its own.
    reasons.clear();
  }
  for (GlApi api : kApis) {
    std::string reason;
    if ((self->offScreen_ = EglContext::Create(api, width, height, reason))) break;
    note(api, reason);
  }
  if (!self->offScreen_) {
    error = "no off-screen context: " + reasons;
    return nullptr;
  }
  self->Attach(self->offScreen_->CreateDevice());
  return self;
}

void Display::Attach(std::shared_ptr<GlDevice> device) {
  // The device comes first because the pipeline and the GUI renderer are built on a reference to
  // it.
  device_ = std::move(device);
  pipeline_ = std::make_unique<RenderPipeline>(*device_);
  gui_ = std::make_unique<GuiRenderer>(*device_);
  Graphics::SetDevice(device_);
  // The window follows the game's size (Screen::SetResolution) and the
  // user's resizing alike; an off-screen framebuffer keeps its size.
  if (window_)
    sizeListener_ = Screen::AddSizeListener([this](int width, int height) {
      window_->Resize(width, height);
      device_->SetScreenSize(width, height);
    });
}

// The size listener holds `this`, so it is removed before the members it uses go; 0 means none was
// added. The engine's device is cleared only if it is still this one, as a Display opened later
// may have set its own.
Display::~Display() {
  if (sizeListener_) Screen::RemoveSizeListener(sizeListener_);
  if (Graphics::device() == device_.get()) Graphics::SetDevice(nullptr);
}

void Display::PollEvents(DisplayListener& listener) {
  if (!window_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) events_.Route(event, listener);
}

void Display::Draw() {
  // Without a camera the pipeline does not run, so the screen is cleared here; otherwise the GUI
  // would land on what was drawn before.
  if (Camera::enabledCameras().empty()) {
    device_->SetRenderTarget(0, device_->screenWidth(), device_->screenHeight());
    device_->Clear(true, true, Camera::kDefaultBackground);
  } else {
    pipeline_->Render();
  }
  gui_->Draw();  // the GUI pass's windows on top of the game
}

std::shared_ptr<Texture2D> Display::ReadFrame() const { return Graphics::ReadPixels(*device_, nullptr); }

void Display::Present() {
  if (window_) window_->Swap();
}

}  // namespace engine
