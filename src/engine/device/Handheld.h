#pragma once
// The handheld device's own services: vibration and network reachability.
// A phone build hands in its vibrator and reports reachability as the
// system changes it; the desktop counts vibrations and is on a local network
// unless told otherwise (the player's device file, tests). Each client has
// its own.
#include <functional>

namespace engine {

// The numbers scripts know.
enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,  // Wi-Fi or cable
};

class Handheld {
 public:
  // One vibration. The vibrator and the count belong to the main thread.
  static void Vibrate();
  // A phone build's vibrator; an empty function goes back to counting.
  static void SetVibrator(std::function<void()> vibrator);
  // Vibrations asked for while no vibrator was set.
  static int vibrationCount();

  // Any thread.
  static NetworkReachability internetReachability();
  static void SetInternetReachability(NetworkReachability reachability);
};

}  // namespace engine
