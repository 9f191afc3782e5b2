#pragma once
// Util: timed callbacks for scripts, by number. Every frame the due timers
// are reported to the script function schedule.InvokeCallBack(id, last).
#include <cstdint>
#include <map>
#include <vector>

namespace Holmfast::Util {

struct InvokeInfo {
  float nextDelta;  // seconds left until the next call
  float delta;      // the interval
  bool isScaleTime;
  std::int32_t count;  // calls left, this one included
};

// Interval `del` milliseconds, first call after one interval, `repeatcount`
// calls in all (one at least); replaces a timer of the same id.
void InvokeFunc(std::int32_t id, std::int32_t del, bool isScaleTime, std::int32_t repeatcount);
void CancelInvokeFunc(std::int32_t id);
void CancelAllInvokeFunc();
// The per-frame step, run by GameManager.
void UpdateInvokeFunc();

// The timers, for inspection.
const std::map<std::int32_t, InvokeInfo>& Invokes();

}  // namespace Holmfast::Util
