/*
 * Opens a surface by trying each OpenGL API in turn, then builds the device, the render pipeline
 * and the GUI renderer on it. Attach also publishes the device and clipboard to the rest of the
 * engine, and the destructor takes them back. A frame runs PollEvents, Draw, optionally ReadFrame,
 * then Present.
 */
#include "engine/platform/Display.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Clipboard.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"

namespace engine {
namespace {

// In order of preference: the first API a back end can open wins.
constexpr GlApi kApis[] = {GlApi::Desktop33, GlApi::Es30};

const char* NameOf(GlApi api) { return api == GlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core"; }

}  // namespace

std::unique_ptr<Display> Display::Open(const DisplayBackends& backends, DisplayKind kind, const std::string& title,
                                       int width, int height, std::string& error) {
  std::unique_ptr<Display> self(new Display);
  std::string reasons;
  // Joins the failures of both APIs into one message, as in "OpenGL 3.3 core: a; OpenGL ES 3.0:
  // b".
  auto note = [&](GlApi api, const std::string& reason) {
    reasons += (reasons.empty() ? "" : "; ") + std::string(NameOf(api)) + ": " + reason;
  };
  // Looked for only when it decides: looking starts the window system's library.
  const bool windowSystem =
      kind == DisplayKind::Auto && backends.windowSystemPresent && backends.windowSystemPresent();
  // An explicit Window request is tried without probing for a window system; OffScreen skips this
  // block.
  if (kind == DisplayKind::Window || windowSystem) {
    std::unique_ptr<Surface> window;
    if (!backends.window) reasons = "this program has no window back end";
    for (GlApi api : kApis) {
      if (!backends.window) break;
      std::string reason;
      if ((window = backends.window(title, width, height, api, reason))) break;
      note(api, reason);
    }
    if (window) {
      self->Attach(std::move(window));
      return self;
    }
    if (kind == DisplayKind::Window) {
      error = "no window: " + reasons;
      return nullptr;
    }
    Log::Warning("No window (" + reasons + "); drawing off-screen");
    // Cleared so that a later off-screen error does not list the window's failures.
    reasons.clear();
  }
  std::unique_ptr<Surface> offScreen;
  if (!backends.offScreen) reasons = "this program has no off-screen back end";
  for (GlApi api : kApis) {
    if (!backends.offScreen) break;
    std::string reason;
    if ((offScreen = backends.offScreen(width, height, api, reason))) break;
    note(api, reason);
  }
  if (!offScreen) {
    error = "no off-screen context: " + reasons;
    return nullptr;
  }
  self->Attach(std::move(offScreen));
  return self;
}

// The order matters: the device comes from the surface, and the pipeline and GUI renderer are
// built on a reference to the device.
void Display::Attach(std::unique_ptr<Surface> surface) {
  surface_ = std::move(surface);
  device_ = surface_->CreateDevice();
  pipeline_ = std::make_unique<RenderPipeline>(*device_);
  gui_ = std::make_unique<GuiRenderer>(*device_);
  Graphics::SetDevice(device_);
  if ((clipboard_ = surface_->clipboard())) Clipboard::Use(clipboard_);
  // The window follows the game's size (Screen::SetResolution) and the
  // user's resizing alike; an off-screen framebuffer keeps its size.
  if (surface_->windowed())
    sizeListener_ = Screen::AddSizeListener([this](int width, int height) {
      surface_->Resize(width, height);
      device_->SetScreenSize(width, height);
    });
}

Display::~Display() {
  if (sizeListener_) Screen::RemoveSizeListener(sizeListener_);
  // The device and the clipboard are withdrawn only while they are still this display's; a display
  // opened later may have put its own in their place.
  if (Graphics::device() == device_.get()) Graphics::SetDevice(nullptr);
  if (clipboard_ && &Clipboard::Current() == clipboard_.get()) Clipboard::Use(nullptr);
}

void Display::PollEvents(DisplayListener& listener) {
  const Rect caret = Input::textInputRect();
  if (caret != textInputRect_) surface_->SetTextInputRect(textInputRect_ = caret);
  surface_->PollEvents(listener);
}

void Display::Draw() {
  // Without a camera the pipeline does not run, so the screen is cleared here; otherwise the last
  // frame's picture would stay under the GUI.
  if (Camera::enabledCameras().empty()) {
    device_->SetRenderTarget(0, device_->screenWidth(), device_->screenHeight());
    device_->Clear(true, true, Camera::kDefaultBackground);
  } else {
    pipeline_->Render();
  }
  gui_->Draw();  // the GUI pass's windows on top of the game
}

std::shared_ptr<Texture2D> Display::ReadFrame() const { return Graphics::ReadPixels(*device_, nullptr); }

void Display::Present() { surface_->Present(); }

}  // namespace engine
