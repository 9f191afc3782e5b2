#pragma once
// The Android Java bridge: static calls on the application's Java classes.
// The desktop has no Java side; calls are recorded so that callers can be
// checked and the log shows what a phone would have run.
#include <mutex>
#include <string>
#include <vector>

#include "engine/Variant.h"

namespace engine {

class JavaBridge {
 public:
  struct Call {
    std::string className;
    std::string method;
    std::vector<Variant> args;
  };

  static void CallStatic(const std::string& className, const std::string& method, std::vector<Variant> args = {});
  static std::vector<Call> recordedCalls();
  static void ClearRecorded();
};

}  // namespace engine
