#pragma once
// GameTimer: real-time clock readings for host code (the network layer's
// once-per-second checks and timeouts), and clock texts.
#include <cstdint>
#include <string>

namespace Holmfast::Util::GameTimer {

// Seconds of real time since the application started; not affected by the
// time scale.
float time();
// The same in whole milliseconds, fractions cut. It wraps around after
// 2^31 ms (24.8 days); differences of two readings stay right across the
// wrap when taken in 32-bit unsigned arithmetic.
std::int32_t mtime();
// True while less than `amount` seconds have passed since the moment `since`
// (a reading of time()).
bool Within(float since, float amount);

// "mm:ss": whole minutes (beyond 59 when needed) and the seconds left, each
// at least two digits. Negative counts read as 0.
std::string GetTimeString(std::int32_t seconds);
// "hh:mm:ss", each part at least two digits. Negative counts read as 0.
std::string GetTimeHourString(std::int32_t seconds);

}  // namespace Holmfast::Util::GameTimer
