/*
 * Forwards both calls to engine::Handheld; the reachability enum's numeric values become NetType's
 * results unchanged.
 */
#include "device/UtilDevice.h"

#include "engine/device/Handheld.h"

namespace Holmfast::Util {

void Vibrate() { engine::Handheld::Vibrate(); }

std::int32_t NetType() { return static_cast<std::int32_t>(engine::Handheld::internetReachability()); }

}  // namespace Holmfast::Util
