/*
 * Logs each static Java call and appends it to one mutex-guarded list for later inspection; no
 * Java code runs here.
 */
#include "engine/JavaBridge.h"

#include "engine/Log.h"

namespace engine {
namespace {
std::mutex mutex;
std::vector<JavaBridge::Call> recorded;
}  // namespace

void JavaBridge::CallStatic(const std::string& className, const std::string& method, std::vector<Variant> args) {
  Log::Info("java call " + className + "." + method);
  std::lock_guard lock(mutex);
  recorded.push_back({className, method, std::move(args)});
}

std::vector<JavaBridge::Call> JavaBridge::recordedCalls() {
  std::lock_guard lock(mutex);
  // The copy is made under the lock, so later calls don't change the caller's list.
  return recorded;
}

void JavaBridge::ClearRecorded() {
  std::lock_guard lock(mutex);
  recorded.clear();
}

}  // namespace engine
