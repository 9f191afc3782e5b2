#pragma once
// The distribution-channel SDKs' way in: static Java methods by class and
// name with a typed result, texts from native Android code for the script
// function "sdktool.JavaCall", and the phone's back key for
// "game.onAndroidBackPressed".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Holmfast {

class SdkTools final : public engine::Component {
 public:
  // The object native code sends its texts to, and the method it names:
  // NativeMessage::Send("SdkTools", "JavaCall", text).
  static constexpr const char* ObjectName = "SdkTools";
  static constexpr const char* JavaCallMethod = "JavaCall";

  // The static method `funcName` of the Java class `packageName`. Without
  // `args` it is called with no argument; otherwise with the first text of
  // `args` alone. An empty `args` is an error (std::invalid_argument).
  static void CallJava_ReturnVoid(const std::string& packageName, const std::string& funcName,
                                  const std::optional<std::vector<std::string>>& args);
  static std::int32_t CallJava_ReturnInt(const std::string& packageName, const std::string& funcName,
                                         const std::optional<std::vector<std::string>>& args);
  static float CallJava_ReturnFloat(const std::string& packageName, const std::string& funcName,
                                    const std::optional<std::vector<std::string>>& args);
  static std::string CallJava_ReturnString(const std::string& packageName, const std::string& funcName,
                                           const std::optional<std::vector<std::string>>& args);
  static std::int64_t CallJava_ReturnLong(const std::string& packageName, const std::string& funcName,
                                          const std::optional<std::vector<std::string>>& args);

 protected:
  void Awake() override;
  // The back key that went down in this frame reaches "game.onAndroidBackPressed".
  void Update() override;

 private:
  template <class R>
  static R CallJava(const std::string& packageName, const std::string& funcName,
                    const std::optional<std::vector<std::string>>& args);
};

}  // namespace Holmfast
