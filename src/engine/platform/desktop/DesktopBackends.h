#pragma once
// The desktop's displays: an SDL2 window where there is a window system, an
// EGL surfaceless context off-screen. What the player, the tests and the
// benchmarks hand to Display::Open; a phone build hands in its own.
#include "engine/platform/Surface.h"

namespace engine {

const DisplayBackends& DesktopBackends();

}  // namespace engine
