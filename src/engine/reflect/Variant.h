#pragma once
// A value as scripts and authored content exchange it with the host: nil,
// boolean, number, exact 64-bit integer, byte string, byte array, array,
// function, host object or value (a vector, a colour). The class registry converts C++ arguments and
// results to and from it (FromVariant/ToVariant in ArgumentConversion.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/Object.h"

namespace engine {

struct ClassInfo;

// The host array type that scripts see for byte arrays; shared, so that a
// script and the host code it calls work on the same bytes.
using ByteArray = std::vector<std::uint8_t>;
using ByteArrayPtr = std::shared_ptr<ByteArray>;

// A host object as a value. Scene objects and components are held weakly and
// read as destroyed once the engine has destroyed them; plain objects are
// either owned by the handle (the script's garbage collector decides their
// life) or borrowed from host code that keeps them alive (singletons).
struct ObjectHandle {
  const ClassInfo* type = nullptr;  // the registered class `ptr` points to
  void* ptr = nullptr;              // the object, as a pointer to type's C++ class
  const void* identity = nullptr;   // address of the complete object: same object, same identity
  std::shared_ptr<void> owner;      // owned plain objects
  std::weak_ptr<Object> scene;      // scene objects held by the engine
  Object* sceneRaw = nullptr;       // the same scene object; set for scene objects only
  bool tracked = false;             // `scene` was taken from a shared_ptr-held object

  bool sceneObject() const { return sceneRaw != nullptr; }
  // The object, or nullptr once a scene object has been destroyed.
  void* get() const {
    if (!sceneRaw) return ptr;
    // Scene objects die on the main thread, the one that asks: while the
    // weak pointer has not expired, the object is there to be asked.
    if (tracked) return !scene.expired() && sceneRaw->IsAlive() ? ptr : nullptr;
    // Not held by a shared_ptr (an object made on the stack): trust its flag.
    return sceneRaw->IsAlive() ? ptr : nullptr;
  }
  bool destroyed() const { return ptr && !get(); }
};

// A value type's bytes (IsValueType, ValueType.h) carried inline, so that
// a vector or a colour passes between script and host without allocating.
struct InlineValue {
  static constexpr std::size_t kCapacity = 24;  // six floats: a Bounds
  const ClassInfo* type = nullptr;
  alignas(8) unsigned char bytes[kCapacity] = {};
};

class Variant {
 public:
  enum class Type : std::uint8_t { Nil, Bool, Number, Integer, String, Bytes, Array, Callable, Object, Value, Table };
  using Array = std::vector<Variant>;
  // A table keyed by names or numbers (a Lua table without a sequence part):
  // its keys (strings or numbers) and values.
  using Table = std::vector<std::pair<Variant, Variant>>;

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool b) : v_(b) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Variant(I i) : v_(static_cast<std::int64_t>(i)) {}
  Variant(float d) : v_(static_cast<double>(d)) {}
  Variant(double d) : v_(d) {}
  Variant(const char* s) {
    if (s) v_ = std::string(s);
  }
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(ByteArrayPtr bytes) {
    if (bytes) v_ = std::move(bytes);
  }
  Variant(Array array) : v_(std::move(array)) {}
  Variant(Table table) : v_(std::move(table)) {}
  Variant(CallablePtr f) {
    if (f) v_ = std::move(f);
  }
  Variant(ObjectHandle object) {
    if (object.ptr) v_ = std::move(object);
  }
  Variant(const InlineValue& value) {
    if (value.type) v_ = value;
  }

  // Exact 64-bit integers are kept as such; Variant(int64) already does this,
  // the name is for call sites that want to say so.
  static Variant Integer(std::int64_t i) { return Variant(i); }
  // An unsigned 64-bit integer, kept exactly: scripts see one above what
  // int64 holds as a uint64_t cdata, not a rounded number.
  static Variant Unsigned(std::uint64_t u) {
    Variant v(static_cast<std::int64_t>(u));
    v.unsigned_ = true;
    return v;
  }
  static Variant Bytes(ByteArray bytes) { return Variant(std::make_shared<ByteArray>(std::move(bytes))); }

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNil() const { return type() == Type::Nil; }
  bool isBool() const { return type() == Type::Bool; }
  // A number of either kind.
  bool isNumber() const { return type() == Type::Number || type() == Type::Integer; }
  bool isInteger() const { return type() == Type::Integer; }
  // An integer made with Unsigned: its bits read as unsigned.
  bool isUnsigned() const { return isInteger() && unsigned_; }
  bool isString() const { return type() == Type::String; }
  bool isBytes() const { return type() == Type::Bytes; }
  bool isArray() const { return type() == Type::Array; }
  bool isCallable() const { return type() == Type::Callable; }
  bool isObject() const { return type() == Type::Object; }
  bool isValue() const { return type() == Type::Value; }
  bool isTable() const { return type() == Type::Table; }

  bool AsBool() const { return isBool() && std::get<bool>(v_); }
  double AsNumber() const {
    if (type() == Type::Number) return std::get<double>(v_);
    if (type() == Type::Integer) {
      const std::int64_t bits = std::get<std::int64_t>(v_);
      return unsigned_ ? static_cast<double>(static_cast<std::uint64_t>(bits)) : static_cast<double>(bits);
    }
    return 0;
  }
  // The integer's bits as unsigned; other values through AsInteger.
  std::uint64_t AsUnsigned() const { return static_cast<std::uint64_t>(AsInteger()); }
  // An unsigned integer gives its bits (a two's-complement cast).
  std::int64_t AsInteger() const {
    if (type() == Type::Integer) return std::get<std::int64_t>(v_);
    if (type() == Type::Number) {
      double d = std::get<double>(v_);
      if (!(d == d)) return 0;
      if (d >= 9223372036854775807.0) return INT64_MAX;
      if (d <= -9223372036854775808.0) return INT64_MIN;
      return static_cast<std::int64_t>(d);
    }
    return 0;
  }
  // Empty for anything but a string.
  const std::string& AsString() const {
    static const std::string empty;
    return isString() ? std::get<std::string>(v_) : empty;
  }
  const ByteArrayPtr& AsBytes() const {
    static const ByteArrayPtr none;
    return isBytes() ? std::get<ByteArrayPtr>(v_) : none;
  }
  const Array& AsArray() const {
    static const Array empty;
    return isArray() ? std::get<Array>(v_) : empty;
  }
  Array& MutableArray() { return std::get<Array>(v_); }
  const CallablePtr& AsCallable() const {
    static const CallablePtr none;
    return isCallable() ? std::get<CallablePtr>(v_) : none;
  }
  const ObjectHandle& AsObject() const {
    static const ObjectHandle none;
    return isObject() ? std::get<ObjectHandle>(v_) : none;
  }
  const InlineValue& AsValue() const {
    static const InlineValue none;
    return isValue() ? std::get<InlineValue>(v_) : none;
  }
  const Table& AsTable() const {
    static const Table empty;
    return isTable() ? std::get<Table>(v_) : empty;
  }

  // What scripts would call the type: "nil", "boolean", "number", "string",
  // "byte array", "table", "function", or the full name of the host class.
  std::string TypeName() const;

  // Same kind and value; objects, functions and byte arrays by identity.
  bool operator==(const Variant& other) const;

 private:
  std::variant<std::monostate, bool, double, std::int64_t, std::string, ByteArrayPtr, Array, CallablePtr,
               ObjectHandle, InlineValue, Table>
      v_;
  bool unsigned_ = false;
};

}  // namespace engine
