/*
 * Turns a platform number into the name of its constant, so that a test row is readable; a number
 * with no case keeps its digits after "platform", so two unknown ones still differ.
 */
#pragma once
// Readable names of the engine's platform numbers, for test rows.
#include <string>

#include "engine/core/Application.h"

namespace testing_support {

inline std::string PlatformName(int platform) {
  namespace P = engine::RuntimePlatform;
  switch (platform) {
    case P::OSXEditor: return "OSXEditor";
    case P::OSXPlayer: return "OSXPlayer";
    case P::WindowsPlayer: return "WindowsPlayer";
    case P::WindowsEditor: return "WindowsEditor";
    case P::IPhonePlayer: return "IPhonePlayer";
    case P::Android: return "Android";
    case P::LinuxPlayer: return "LinuxPlayer";
    default: return "platform" + std::to_string(platform);
  }
}

}  // namespace testing_support
