#pragma once
// Runs engine-called code so that an escaping error is logged as an
// exception and the frame goes on, as a game engine does for its callbacks.
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

template <class F>
bool RunGuarded(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Log::Exception(e.what());
  } catch (...) {
    Log::Exception("unknown error");
  }
  return false;
}

}  // namespace engine
