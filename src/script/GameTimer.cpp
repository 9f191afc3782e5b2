#include "script/GameTimer.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Engine.h"

namespace Holmfast::Util::GameTimer {

float time() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

std::int32_t mtime() {
  // From the double reading: a float has only ~8 ms resolution after a day.
  double ms = std::floor(engine::Time::realtimeSinceStartup() * 1000.0);
  auto whole = static_cast<std::int64_t>(ms);
  // Conversion to a narrower signed type is modular since C++20.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

bool Within(float since, float amount) { return time() - since < amount; }

std::string GetTimeString(std::int32_t seconds) {
  if (seconds < 0) seconds = 0;
  return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60);
}

std::string GetTimeHourString(std::int32_t seconds) {
  if (seconds < 0) seconds = 0;
  return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

}  // namespace Holmfast::Util::GameTimer
