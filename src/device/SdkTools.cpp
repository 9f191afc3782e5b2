/*
 * Carries calls between scripts and the phone's Java side in both directions. Outgoing calls,
 * whatever their result type, meet in one private template that turns the optional text list into
 * at most one Java argument. Incoming texts and presses of the back key go the other way, to
 * script functions through Util::CallMethod.
 */
#include "device/SdkTools.h"

#include <stdexcept>

#include "device/JavaHelper.h"
#include "engine/device/NativeMessage.h"
#include "engine/input/Input.h"
#include "script/UtilBridge.h"

namespace Holmfast {

// Private and instantiated only by the wrappers below, so the definition can stay out of the
// header; a new result type needs its own wrapper here.
template <class R>
R SdkTools::CallJava(const std::string& packageName, const std::string& funcName,
                     const std::optional<std::vector<std::string>>& args) {
  JavaArgs passed;
  if (args) {
    // Must come before front(), which is undefined on an empty vector.
    if (args->empty()) throw std::invalid_argument("SdkTools: " + funcName + " with an empty argument array");
    // With {"a", "b"} Java receives "a" alone.
    passed.push_back(args->front());
  }
  return JavaHelper::AndroidJavaClassCallStatic<R>(packageName, funcName, passed);
}

void SdkTools::CallJava_ReturnVoid(const std::string& packageName, const std::string& funcName,
                                   const std::optional<std::vector<std::string>>& args) {
  CallJava<void>(packageName, funcName, args);
}

std::int32_t SdkTools::CallJava_ReturnInt(const std::string& packageName, const std::string& funcName,
                                          const std::optional<std::vector<std::string>>& args) {
  return CallJava<std::int32_t>(packageName, funcName, args);
}

float SdkTools::CallJava_ReturnFloat(const std::string& packageName, const std::string& funcName,
                                     const std::optional<std::vector<std::string>>& args) {
  return CallJava<float>(packageName, funcName, args);
}

std::string SdkTools::CallJava_ReturnString(const std::string& packageName, const std::string& funcName,
                                            const std::optional<std::vector<std::string>>& args) {
  return CallJava<std::string>(packageName, funcName, args);
}

std::int64_t SdkTools::CallJava_ReturnLong(const std::string& packageName, const std::string& funcName,
                                           const std::optional<std::vector<std::string>>& args) {
  return CallJava<std::int64_t>(packageName, funcName, args);
}

void SdkTools::Awake() {
  engine::NativeMessage::Listen(*this, JavaCallMethod,
                                [](const std::string& text) { Util::CallMethod("sdktool", "JavaCall", {text}); });
}

void SdkTools::Update() {
  // GetKeyDown reports the press and not the hold, so holding the key calls the script once.
  if (engine::Input::GetKeyDown(engine::Input::backKey)) Util::CallMethod("game", "onAndroidBackPressed");
}

}  // namespace Holmfast
