#pragma once
// Util: vibration and network reachability (the script class Util is
// described across the files of its subjects; see host/UtilPlatform.h).
#include <cstdint>

namespace Holmfast::Util {

// One vibration of the device.
void Vibrate();
// 0 no network, 1 mobile data network, 2 local network (Wi-Fi or cable).
std::int32_t NetType();

}  // namespace Holmfast::Util
