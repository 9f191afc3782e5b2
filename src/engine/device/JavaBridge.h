#pragma once
// The Android Java bridge: classes found by name, static and instance calls
// and field reads with typed results, the current activity.
//
// JavaRuntime is the seam. A phone build implements it over JNI and
// installs it with JavaBridge::SetRuntime before the first call
// (docs/device.md); everywhere else the desktop stand-in (JavaStandIn.h)
// answers from a table and records every call.
//
// Main thread only, as the engine's Java interop is.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

// A Java class or object held by the bridge. The runtime that made it alone
// knows what `native` is (a JNI global reference on a phone); copies share
// it, and the runtime's deleter releases it with the last copy. Empty is null.
struct JavaRef {
  std::shared_ptr<void> native;
  explicit operator bool() const { return native != nullptr; }
  bool operator==(const JavaRef& other) const { return native == other.native; }
};

// An argument or result: nothing (void, or a null object where an object
// is wanted), boolean, int, long, float, String, or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string, JavaRef>;

enum class JavaType { Void, Bool, Int, Long, Float, String, Object };
const char* JavaTypeName(JavaType type);

// What Java threw, or a class, method or field that does not exist:
// reported to the caller of the bridge.
class JavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class JavaRuntime {
 public:
  virtual ~JavaRuntime() = default;
  // The class of that full name ("com.holmfast.game.device.Util"); throws
  // JavaError when there is none.
  virtual JavaRef FindClass(const std::string& name) = 0;
  // `target` is a class or an object. Instance members are called on it
  // (for a class reference: on the java.lang.Class object); static members
  // belong to the class itself, or to the object's class. The result has
  // the type asked for: std::monostate for Void and for a null object.
  virtual JavaValue Call(const JavaRef& target, const std::string& method, JavaType result,
                         std::span<const JavaValue> args) = 0;
  virtual JavaValue CallStatic(const JavaRef& target, const std::string& method, JavaType result,
                               std::span<const JavaValue> args) = 0;
  virtual JavaValue Get(const JavaRef& target, const std::string& field, JavaType type) = 0;
  virtual JavaValue GetStatic(const JavaRef& target, const std::string& field, JavaType type) = 0;
};

class JavaStandIn;

namespace detail {
template <class R>
constexpr JavaType JavaTypeOf() {
  if constexpr (std::is_void_v<R>) return JavaType::Void;
  else if constexpr (std::is_same_v<R, bool>) return JavaType::Bool;
  else if constexpr (std::is_same_v<R, std::int32_t>) return JavaType::Int;
  else if constexpr (std::is_same_v<R, std::int64_t>) return JavaType::Long;
  else if constexpr (std::is_same_v<R, float>) return JavaType::Float;
  else if constexpr (std::is_same_v<R, std::string>) return JavaType::String;
  else {
    static_assert(std::is_same_v<R, JavaRef>, "a Java result is void, bool, int32, int64, float, string or JavaRef");
    return JavaType::Object;
  }
}

// The runtime's answer as R; an answer of another type is the runtime's fault.
template <class R>
R JavaResult(JavaValue value, const std::string& member) {
  if constexpr (std::is_void_v<R>) {
    (void)value;
    (void)member;
  } else if constexpr (std::is_same_v<R, JavaRef>) {
    if (std::holds_alternative<std::monostate>(value)) return JavaRef{};
    if (auto* ref = std::get_if<JavaRef>(&value)) return std::move(*ref);
    throw JavaError(member + " answered something other than an object");
  } else {
    if (auto* r = std::get_if<R>(&value)) return std::move(*r);
    throw JavaError(member + " answered something other than " + JavaTypeName(JavaTypeOf<R>()));
  }
}
}  // namespace detail

class JavaBridge {
 public:
  // The runtime in use: the one installed, else the desktop stand-in.
  static JavaRuntime& runtime();
  // A phone build installs its runtime once, before the first call;
  // nullptr goes back to the stand-in.
  static void SetRuntime(std::shared_ptr<JavaRuntime> runtime);
  // The desktop's stand-in, whether or not it is the runtime in use.
  static JavaStandIn& standIn();

  static JavaRef FindClass(const std::string& name) { return runtime().FindClass(name); }

  template <class R = void>
  static R Call(const JavaRef& target, const std::string& method, std::span<const JavaValue> args = {}) {
    return detail::JavaResult<R>(runtime().Call(target, method, detail::JavaTypeOf<R>(), args), method);
  }
  template <class R = void>
  static R CallStatic(const JavaRef& target, const std::string& method, std::span<const JavaValue> args = {}) {
    return detail::JavaResult<R>(runtime().CallStatic(target, method, detail::JavaTypeOf<R>(), args), method);
  }
  template <class R>
  static R Get(const JavaRef& target, const std::string& field) {
    return detail::JavaResult<R>(runtime().Get(target, field, detail::JavaTypeOf<R>()), field);
  }
  template <class R>
  static R GetStatic(const JavaRef& target, const std::string& field) {
    return detail::JavaResult<R>(runtime().GetStatic(target, field, detail::JavaTypeOf<R>()), field);
  }

  // The engine's Java player class, whose static "currentActivity" is the
  // activity the application runs in.
  static constexpr const char* PlayerClass = "com.holmfast.engine.HolmfastPlayer";
  static JavaRef CurrentActivity();
};

}  // namespace engine
