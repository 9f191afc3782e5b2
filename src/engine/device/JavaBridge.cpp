#include "engine/device/JavaBridge.h"

#include "engine/core/ClientContext.h"
#include "engine/device/JavaStandIn.h"

namespace engine {
namespace {
// Installed once at start-up, before any call, so it is read without a lock.
std::shared_ptr<JavaRuntime> installed;
}  // namespace

const char* JavaTypeName(JavaType type) {
  switch (type) {
    case JavaType::Void: return "void";
    case JavaType::Bool: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::Float: return "float";
    case JavaType::String: return "String";
    case JavaType::Object: return "Object";
  }
  return "?";
}

JavaRuntime& JavaBridge::runtime() { return installed ? *installed : standIn(); }

void JavaBridge::SetRuntime(std::shared_ptr<JavaRuntime> runtime) { installed = std::move(runtime); }

JavaStandIn& JavaBridge::standIn() { return ClientContext::Current().Get<JavaStandIn>(); }

JavaRef JavaBridge::CurrentActivity() { return GetStatic<JavaRef>(FindClass(PlayerClass), "currentActivity"); }

}  // namespace engine
