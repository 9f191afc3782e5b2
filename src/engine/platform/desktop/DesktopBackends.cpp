/*
 * Binds the display openers to the SDL window and the EGL context, adapting argument order and
 * return type to what DisplayBackends expects.
 */
#include "engine/platform/desktop/DesktopBackends.h"

#include "engine/platform/egl/EglContext.h"
#include "engine/platform/sdl/SdlWindow.h"

namespace engine {

const DisplayBackends& DesktopBackends() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  static const DisplayBackends backends{
      .window = [](const std::string& title, int width, int height, GlApi api,
                   std::string& error) -> std::unique_ptr<Surface> {
        return SdlWindow::Create(title, width, height, api, error);
      },
      .offScreen = [](int width, int height, GlApi api, std::string& error) -> std::unique_ptr<Surface> {
        return EglContext::Create(api, width, height, error);
      },
      .windowSystemPresent = [] { return SdlWindow::WindowSystemPresent(); },
  };
  return backends;
}

}  // namespace engine
