/*
 * Routes vibration requests and a settable reachability value through state fetched from the
 * current ClientContext on each call, so a setter and its reader must run under the same context.
 */
#include "engine/device/Handheld.h"

#include <atomic>

#include "engine/core/ClientContext.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct HandheldState {
  std::function<void()> vibrator;
  int vibrations = 0;
  std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
};

HandheldState& State() { return ClientContext::Current().Get<HandheldState>(); }

}  // namespace

void Handheld::Vibrate() {
  HandheldState& state = State();
  // An installed vibrator replaces the count and log, so vibrationCount() covers only calls made
  // without one.
  if (state.vibrator) {
    state.vibrator();
    return;
  }
  ++state.vibrations;
  Log::Info("vibrate");
}

void Handheld::SetVibrator(std::function<void()> f) { State().vibrator = std::move(f); }

int Handheld::vibrationCount() { return State().vibrations; }

NetworkReachability Handheld::internetReachability() { return State().reachability.load(); }

void Handheld::SetInternetReachability(NetworkReachability r) { State().reachability.store(r); }

}  // namespace engine
