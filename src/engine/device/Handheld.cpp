#include "engine/device/Handheld.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {
namespace {
std::function<void()> vibrator;
int vibrations = 0;
std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
}  // namespace

void Handheld::Vibrate() {
  if (vibrator) {
    vibrator();
    return;
  }
  ++vibrations;
  Log::Info("vibrate");
}

void Handheld::SetVibrator(std::function<void()> f) { vibrator = std::move(f); }

int Handheld::vibrationCount() { return vibrations; }

NetworkReachability Handheld::internetReachability() { return reachability.load(); }

void Handheld::SetInternetReachability(NetworkReachability r) { reachability.store(r); }

}  // namespace engine
