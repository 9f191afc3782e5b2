#pragma once
// The one description of every host class that scripts or content can see:
// its script name and namespace, base class, constructors, fields and
// properties, methods, statics and enums. The Lua binding builds its tables
// from it, and the prefab and scene reader sets component fields through it.
//
// A subsystem describes its classes in a registration function beside the
// class (VersionCfg_lua.cpp), typed and short:
//
//   void RegisterVersionCfg(engine::ClassRegistry& registry) {
//     auto& c = registry.Class<VersionCfg>("VersionCfg", "Holmfast");
//     c.Constructor<>();
//     c.Constructor<std::string>();
//     c.Static("Create", &VersionCfg::Create);
//     c.Method("ToString", &VersionCfg::ToString);
//     c.Property("version", &VersionCfg::version, &VersionCfg::set_version);
//     c.Property("chanel_name", &VersionCfg::chanel_name);  // read-only
//   }
//
// and the start-up list runs it once: ClassRegistry::Instance().AddRegistrar(&RegisterVersionCfg).
//
// Argument and result conversion is generated from the C++ signatures
// (Converter<T> below). Several registrations under one name are overloads:
// a call takes the first whose arity and argument types match exactly, else
// the first that matches with conversions (a string where bytes are taken,
// a fractional number where an integer is taken, nil for an empty string).
// A function returning std::tuple gives several results, which is how
// out-parameters reach scripts.
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Callable.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Variant.h"

namespace engine {

// How well a value fits a parameter.
enum class Match : std::uint8_t { No, Convertible, Exact };
inline Match Worst(Match a, Match b) { return a < b ? a : b; }

// A value that does not fit the C++ type it is converted to.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A scene object or component used after the engine destroyed it.
class DestroyedError : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

struct ClassInfo;
class ClassRegistry;

using Invoker = std::function<void(void* self, std::span<const Variant> args, std::vector<Variant>& results)>;

struct Overload {
  int arity = 0;
  Match (*check)(std::span<const Variant> args) = nullptr;
  std::string (*describe)() = nullptr;  // "(number, string)", for messages
  Invoker invoke;
};

struct FunctionInfo {
  std::string name;
  std::vector<Overload> overloads;

  // The first overload that takes the arguments exactly, else the first that
  // takes them with conversions; nullptr when none does.
  const Overload* Resolve(std::span<const Variant> args) const;
  // "(number, number) or (string)": what the overloads take.
  std::string Candidates() const;
};

struct PropertyInfo {
  std::string name;
  std::function<Variant(void* self)> get;                  // self is nullptr for statics
  std::function<void(void* self, const Variant&)> set;     // empty: read-only
  Match (*check)(const Variant& value) = nullptr;          // what `set` takes
  std::string (*describe)() = nullptr;                     // its script type
  bool readOnly() const { return !set; }
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, std::int64_t>> values;
};

struct ClassInfo {
  enum class Kind { Class, Enum };

  ClassInfo(const ClassRegistry& registry, std::type_index type, Kind kind, std::string name, std::string ns);
  virtual ~ClassInfo() = default;
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  const ClassRegistry& registry;
  const std::type_index type;
  const Kind kind;
  const std::string name;      // "VersionCfg"
  const std::string ns;        // "Holmfast"; may be dotted; empty for globals
  const std::string fullName;  // "Holmfast.VersionCfg"

  std::optional<std::type_index> baseType;
  void* (*toBase)(void*) = nullptr;        // this class's pointer to its base's
  Object* (*toObject)(void*) = nullptr;    // scene objects and components only
  FunctionInfo constructor{"New", {}};
  std::vector<FunctionInfo> methods;       // instance methods (called with ':')
  std::vector<FunctionInfo> statics;       // static functions (called with '.')
  std::vector<PropertyInfo> properties;    // instance fields and properties
  std::vector<PropertyInfo> staticProperties;
  std::vector<EnumInfo> enums;             // enums nested in the class
  std::vector<std::pair<std::string, std::int64_t>> values;  // Kind::Enum: the values
  // Components: adds a new one to an object, the way content creates it.
  std::function<ObjectHandle(GameObject&)> addComponent;

  // The registered base class, or nullptr.
  const ClassInfo* BaseClass() const;
  bool IsA(const ClassInfo* other) const;
  // `p` (a pointer to this class) as a pointer to the class `target`, walking
  // up the bases; nullptr when `target` is not this class or one of its bases.
  void* CastTo(void* p, std::type_index target) const;

  // Own members first, then the bases'.
  const FunctionInfo* FindMethod(std::string_view name) const;
  const FunctionInfo* FindStatic(std::string_view name) const;
  const PropertyInfo* FindProperty(std::string_view name) const;
  const PropertyInfo* FindStaticProperty(std::string_view name) const;

 protected:
  FunctionInfo& MethodSlot(std::vector<FunctionInfo>& list, std::string name);
  PropertyInfo& PropertySlot(std::vector<PropertyInfo>& list, std::string name);

 private:
  mutable const ClassInfo* base_ = nullptr;
};

template <class T>
class ClassDef;

class ClassRegistry {
 public:
  using Registrar = void (*)(ClassRegistry&);

  ClassRegistry() = default;
  ClassRegistry(const ClassRegistry&) = delete;
  ClassRegistry& operator=(const ClassRegistry&) = delete;

  // The process-wide registry that the script binding and the content reader use.
  static ClassRegistry& Instance();

  // Describes class T (a second call for the same T returns the same description).
  template <class T, class B = void>
  ClassDef<T>& Class(std::string name, std::string ns = "");
  // A namespace-level enum, seen by scripts as a table of numbers.
  template <class E>
  ClassInfo& Enum(std::string name, std::string ns, std::initializer_list<std::pair<std::string_view, std::int64_t>> values);

  // Runs a subsystem's registration function, once: later calls with the
  // same function do nothing, so the start-up list may run again.
  void AddRegistrar(Registrar registrar);

  const ClassInfo* Find(std::type_index type) const;
  const ClassInfo* Find(std::string_view fullName) const;
  template <class T>
  const ClassInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  // In registration order.
  const std::vector<std::unique_ptr<ClassInfo>>& classes() const { return classes_; }

 private:
  ClassInfo& Add(std::unique_ptr<ClassInfo> info);
  ClassInfo* FindMutable(std::type_index type) const;

  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::unordered_map<std::type_index, ClassInfo*> byType_;
  std::unordered_map<std::string, ClassInfo*> byName_;
  std::unordered_set<Registrar> registrars_;
};

// ---------------------------------------------------------------------------
// Conversions between C++ values and Variants.

// The registered description of T, looked up once it exists.
template <class T>
const ClassInfo* ClassInfoOf() {
  static const ClassInfo* cached = nullptr;
  if (!cached) cached = ClassRegistry::Instance().Find<T>();
  return cached;
}

namespace detail {
std::string NotRegistered(const std::type_info& type);
std::string Mismatch(std::string_view expected, const Variant& got);
std::string NumberText(double d);
template <class T>
concept SharedFromThis = requires(T* p) { p->weak_from_this(); };
}  // namespace detail

// A handle for a host object. Plain objects are owned by `owner` when given
// (or when they are held by a shared_ptr already), else borrowed.
template <class T>
ObjectHandle MakeHandle(T* p, std::shared_ptr<void> owner = {}) {
  using U = std::remove_cv_t<T>;
  ObjectHandle h;
  if (!p) return h;
  U* object = const_cast<U*>(p);
  const ClassInfo* info = nullptr;
  void* ptr = object;
  const void* identity = object;
  if constexpr (std::is_polymorphic_v<U>) {
    identity = dynamic_cast<const void*>(object);
    // The most derived registered class, so that scripts see the derived members.
    if (typeid(*object) != typeid(U)) {
      if (const ClassInfo* dynamic = ClassRegistry::Instance().Find(std::type_index(typeid(*object)))) {
        info = dynamic;
        ptr = const_cast<void*>(identity);
      }
    }
  }
  if (!info) info = ClassInfoOf<U>();
  if (!info) throw ConversionError(detail::NotRegistered(typeid(U)));
  h.type = info;
  h.ptr = ptr;
  h.identity = identity;
  if constexpr (std::is_base_of_v<Object, U>) {
    h.sceneRaw = static_cast<Object*>(object);
    h.scene = h.sceneRaw->weak_from_this();
    h.tracked = !h.scene.expired();
  } else if constexpr (std::is_same_v<U, Transform>) {
    // A transform lives and dies with its object: the handle watches the object.
    h.sceneRaw = object->gameObject();
    h.scene = h.sceneRaw->weak_from_this();
    h.tracked = !h.scene.expired();
  } else if constexpr (detail::SharedFromThis<U>) {
    // Already shared: the script shares in keeping it alive.
    if (!owner)
      if (auto shared = object->weak_from_this().lock()) owner = std::shared_ptr<void>(shared, static_cast<void*>(object));
  }
  h.owner = std::move(owner);
  return h;
}

template <class T>
ObjectHandle MakeHandle(const std::shared_ptr<T>& p) {
  return MakeHandle<T>(p.get(), std::const_pointer_cast<std::remove_cv_t<T>>(p));
}

// Converter<T> for a decayed C++ type T:
//   Check(v)  how well v fits T
//   From(v)   v as T (throws ConversionError)
//   To(x)     x as a Variant
//   Name()    the script's name for T, for messages
// The primary template handles registered host classes.
template <class T, class = void>
struct Converter {
  static constexpr bool isObject = true;
  static std::string Name() {
    const ClassInfo* info = ClassInfoOf<T>();
    return info ? info->fullName : std::string("host object");
  }
  // The object as T*, not checking whether it is alive; nullptr if it is no T.
  static T* Cast(const ObjectHandle& h) {
    if (!h.ptr) return nullptr;
    if (h.type)
      if (void* p = h.type->CastTo(h.ptr, std::type_index(typeid(T)))) return static_cast<T*>(p);
    // Engine bases that are not registered themselves (Component, Object).
    // (Only when the handle is the scene object itself, not a part of one such as its transform.)
    if constexpr (std::is_polymorphic_v<T>)
      if (h.sceneRaw && h.identity == dynamic_cast<const void*>(h.sceneRaw)) return dynamic_cast<T*>(h.sceneRaw);
    return nullptr;
  }
  static Match Check(const Variant& v) { return v.isObject() && Cast(v.AsObject()) ? Match::Exact : Match::No; }
  static T* Pointer(const Variant& v, bool nilAllowed) {
    if (v.isNil() && nilAllowed) return nullptr;
    T* p = v.isObject() ? Cast(v.AsObject()) : nullptr;
    if (!p) throw ConversionError(detail::Mismatch(Name(), v));
    if (!v.AsObject().get()) throw DestroyedError("the " + v.AsObject().type->fullName + " has been destroyed");
    return p;
  }
  static T& From(const Variant& v) { return *Pointer(v, false); }
  // A copy owned by the value.
  static Variant To(const T& value)
    requires std::is_copy_constructible_v<T>
  {
    auto copy = std::make_shared<T>(value);
    return Variant(MakeHandle<T>(copy.get(), copy));
  }
  static Variant To(T&& value)
    requires std::is_move_constructible_v<T>
  {
    auto moved = std::make_shared<T>(std::move(value));
    return Variant(MakeHandle<T>(moved.get(), moved));
  }
};

template <class T>
constexpr bool IsHostClassType() {
  if constexpr (std::is_class_v<T>)
    return Converter<T>::isObject;
  else
    return false;
}
template <class T>
inline constexpr bool IsHostClass = IsHostClassType<T>();

template <class T>
struct NonObject {
  static constexpr bool isObject = false;
};

template <>
struct Converter<Variant> : NonObject<Variant> {
  static std::string Name() { return "any"; }
  static Match Check(const Variant&) { return Match::Exact; }
  static const Variant& From(const Variant& v) { return v; }
  static Variant To(Variant v) { return v; }
};

template <>
struct Converter<bool> : NonObject<bool> {
  static std::string Name() { return "boolean"; }
  static Match Check(const Variant& v) { return v.isBool() ? Match::Exact : Match::No; }
  static bool From(const Variant& v) {
    if (!v.isBool()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsBool();
  }
  static Variant To(bool b) { return Variant(b); }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : NonObject<T> {
  static std::string Name() { return "number"; }
  static Match Check(const Variant& v) {
    if (v.isInteger()) return Match::Exact;
    if (!v.isNumber()) return Match::No;
    double d = v.AsNumber();
    return std::trunc(d) == d ? Match::Exact : Match::Convertible;
  }
  static T From(const Variant& v) {
    if (!v.isNumber()) throw ConversionError(detail::Mismatch(Name(), v));
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      if (!v.isInteger() && v.AsNumber() >= 9223372036854775808.0)
        return v.AsNumber() >= 18446744073709551615.0 ? UINT64_MAX : static_cast<T>(v.AsNumber());
    }
    // Through int64, so that fractions truncate and out-of-range values wrap
    // as a two's-complement cast does, instead of being undefined.
    return static_cast<T>(v.AsInteger());
  }
  static Variant To(T i) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
      if (i > static_cast<T>(INT64_MAX)) return Variant(static_cast<double>(i));
    return Variant(static_cast<std::int64_t>(i));
  }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_floating_point_v<T>>> : NonObject<T> {
  static std::string Name() { return "number"; }
  static Match Check(const Variant& v) { return v.isNumber() ? Match::Exact : Match::No; }
  static T From(const Variant& v) {
    if (!v.isNumber()) throw ConversionError(detail::Mismatch(Name(), v));
    return static_cast<T>(v.AsNumber());
  }
  static Variant To(T d) { return Variant(static_cast<double>(d)); }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_enum_v<T>>> : NonObject<T> {
  using U = std::underlying_type_t<T>;
  static std::string Name() { return "number"; }
  static Match Check(const Variant& v) { return Converter<U>::Check(v); }
  static T From(const Variant& v) { return static_cast<T>(Converter<U>::From(v)); }
  static Variant To(T e) { return Converter<U>::To(static_cast<U>(e)); }
};

template <>
struct Converter<std::string> : NonObject<std::string> {
  static std::string Name() { return "string"; }
  // Lua itself turns numbers into strings where strings are wanted; nil is
  // the empty string, as a null string is for the host APIs.
  static Match Check(const Variant& v) {
    if (v.isString()) return Match::Exact;
    return v.isNil() || v.isBytes() || v.isNumber() ? Match::Convertible : Match::No;
  }
  static std::string From(const Variant& v) {
    switch (v.type()) {
      case Variant::Type::String: return v.AsString();
      case Variant::Type::Nil: return {};
      case Variant::Type::Bytes: return std::string(v.AsBytes()->begin(), v.AsBytes()->end());
      case Variant::Type::Integer: return std::to_string(v.AsInteger());
      case Variant::Type::Number: return detail::NumberText(v.AsNumber());
      default: throw ConversionError(detail::Mismatch(Name(), v));
    }
  }
  static Variant To(std::string s) { return Variant(std::move(s)); }
};

template <>
struct Converter<std::string_view> : NonObject<std::string_view> {
  static std::string Name() { return "string"; }
  static Match Check(const Variant& v) {
    if (v.isString()) return Match::Exact;
    return v.isNil() || v.isBytes() ? Match::Convertible : Match::No;
  }
  // A view into the value, which outlives the call it is an argument of.
  static std::string_view From(const Variant& v) {
    if (v.isString()) return v.AsString();
    if (v.isNil()) return {};
    if (v.isBytes()) return {reinterpret_cast<const char*>(v.AsBytes()->data()), v.AsBytes()->size()};
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  static Variant To(std::string_view s) { return Variant(s); }
};

template <>
struct Converter<const char*> : NonObject<const char*> {
  static std::string Name() { return "string"; }
  static Match Check(const Variant& v) { return v.isString() || v.isNil() ? Match::Exact : Match::No; }
  static const char* From(const Variant& v) {
    if (v.isNil()) return nullptr;
    if (!v.isString()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsString().c_str();
  }
  static Variant To(const char* s) { return Variant(s); }
};

template <>
struct Converter<ByteArray> : NonObject<ByteArray> {
  static std::string Name() { return "byte array"; }
  static Match Check(const Variant& v) {
    if (v.isBytes()) return Match::Exact;
    return v.isString() || v.isNil() ? Match::Convertible : Match::No;
  }
  static ByteArray From(const Variant& v) {
    if (v.isBytes()) return *v.AsBytes();
    if (v.isString()) return ByteArray(v.AsString().begin(), v.AsString().end());
    if (v.isNil()) return {};
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  static Variant To(ByteArray bytes) { return Variant::Bytes(std::move(bytes)); }
};

// The shared array itself: what the host writes into it, the script sees.
template <>
struct Converter<ByteArrayPtr> : NonObject<ByteArrayPtr> {
  static std::string Name() { return "byte array"; }
  static Match Check(const Variant& v) {
    if (v.isBytes() || v.isNil()) return Match::Exact;
    return v.isString() ? Match::Convertible : Match::No;
  }
  static ByteArrayPtr From(const Variant& v) {
    if (v.isBytes()) return v.AsBytes();
    if (v.isNil()) return nullptr;
    if (v.isString()) return std::make_shared<ByteArray>(v.AsString().begin(), v.AsString().end());
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  static Variant To(ByteArrayPtr bytes) { return Variant(std::move(bytes)); }
};

template <>
struct Converter<std::span<const std::uint8_t>> : NonObject<std::span<const std::uint8_t>> {
  static std::string Name() { return "byte array"; }
  static Match Check(const Variant& v) { return Converter<ByteArray>::Check(v); }
  static std::span<const std::uint8_t> From(const Variant& v) {
    if (v.isBytes()) return *v.AsBytes();
    if (v.isString()) return {reinterpret_cast<const std::uint8_t*>(v.AsString().data()), v.AsString().size()};
    if (v.isNil()) return {};
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  static Variant To(std::span<const std::uint8_t> bytes) { return Variant::Bytes(ByteArray(bytes.begin(), bytes.end())); }
};

template <class T>
struct Converter<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t> && !std::is_same_v<T, Variant>>>
    : NonObject<std::vector<T>> {
  static std::string Name() { return "table of " + Converter<T>::Name(); }
  static Match Check(const Variant& v) {
    if (v.isNil()) return Match::Convertible;
    if (!v.isArray()) return Match::No;
    Match m = Match::Exact;
    for (auto& item : v.AsArray()) m = Worst(m, Converter<T>::Check(item));
    return m;
  }
  static std::vector<T> From(const Variant& v) {
    if (v.isNil()) return {};
    if (!v.isArray()) throw ConversionError(detail::Mismatch(Name(), v));
    std::vector<T> out;
    out.reserve(v.AsArray().size());
    for (auto& item : v.AsArray()) out.push_back(Converter<T>::From(item));
    return out;
  }
  static Variant To(const std::vector<T>& items) {
    Variant::Array out;
    out.reserve(items.size());
    for (auto& item : items) out.push_back(Converter<T>::To(item));
    return Variant(std::move(out));
  }
};

template <>
struct Converter<Variant::Array> : NonObject<Variant::Array> {
  static std::string Name() { return "table"; }
  static Match Check(const Variant& v) {
    if (v.isArray()) return Match::Exact;
    return v.isNil() ? Match::Convertible : Match::No;
  }
  static Variant::Array From(const Variant& v) {
    if (v.isNil()) return {};
    if (!v.isArray()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsArray();
  }
  static Variant To(Variant::Array items) { return Variant(std::move(items)); }
};

template <class T>
struct Converter<std::optional<T>> : NonObject<std::optional<T>> {
  static std::string Name() { return Converter<T>::Name() + " or nil"; }
  static Match Check(const Variant& v) { return v.isNil() ? Match::Exact : Converter<T>::Check(v); }
  static std::optional<T> From(const Variant& v) {
    if (v.isNil()) return std::nullopt;
    return Converter<T>::From(v);
  }
  static Variant To(const std::optional<T>& o) { return o ? Converter<T>::To(*o) : Variant(); }
};

template <>
struct Converter<CallablePtr> : NonObject<CallablePtr> {
  static std::string Name() { return "function"; }
  static Match Check(const Variant& v) { return v.isCallable() || v.isNil() ? Match::Exact : Match::No; }
  static CallablePtr From(const Variant& v) {
    if (v.isNil()) return nullptr;
    if (!v.isCallable()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsCallable();
  }
  static Variant To(CallablePtr f) { return Variant(std::move(f)); }
};

template <class T>
T FromVariant(const Variant& v);
template <class T>
Variant ToVariant(T&& value);

// A script function handed to a host API that takes a std::function: calling
// it calls the script (on the main thread). nil gives an empty function.
template <class R, class... A>
struct Converter<std::function<R(A...)>> : NonObject<std::function<R(A...)>> {
  static std::string Name() { return "function"; }
  static Match Check(const Variant& v) { return v.isCallable() || v.isNil() ? Match::Exact : Match::No; }
  static std::function<R(A...)> From(const Variant& v) {
    if (v.isNil()) return {};
    if (!v.isCallable()) throw ConversionError(detail::Mismatch(Name(), v));
    return [callable = v.AsCallable()](A... args) -> R {
      Variant list[sizeof...(A) + 1] = {ToVariant(std::forward<A>(args))...};
      auto results = callable->Call(std::span<const Variant>(list, sizeof...(A)));
      if constexpr (!std::is_void_v<R>) {
        if (results.empty()) return R{};
        return FromVariant<R>(results.front());
      }
    };
  }
  // A host function handed to a script.
  static Variant To(std::function<R(A...)> f) {
    if (!f) return Variant();
    return Variant(MakeCallable([f = std::move(f)](std::span<const Variant> args) -> std::vector<Variant> {
      return [&]<std::size_t... I>(std::index_sequence<I...>) -> std::vector<Variant> {
        static const Variant nil;
        auto arg = [&](std::size_t i) -> const Variant& { return i < args.size() ? args[i] : nil; };
        if constexpr (std::is_void_v<R>) {
          f(Converter<std::remove_cvref_t<A>>::From(arg(I))...);
          return {};
        } else {
          return {ToVariant(f(Converter<std::remove_cvref_t<A>>::From(arg(I))...))};
        }
      }(std::index_sequence_for<A...>{});
    }));
  }
};

// Pointers to host objects: nil is nullptr.
template <class T>
struct Converter<T*, std::enable_if_t<IsHostClass<std::remove_cv_t<T>>>> : NonObject<T*> {
  using U = std::remove_cv_t<T>;
  static std::string Name() { return Converter<U>::Name(); }
  static Match Check(const Variant& v) { return v.isNil() ? Match::Exact : Converter<U>::Check(v); }
  static T* From(const Variant& v) { return Converter<U>::Pointer(v, true); }
  static Variant To(T* p) { return Variant(MakeHandle<T>(p)); }
};

template <class T>
struct Converter<std::shared_ptr<T>, std::enable_if_t<IsHostClass<std::remove_cv_t<T>>>> : NonObject<std::shared_ptr<T>> {
  using U = std::remove_cv_t<T>;
  static std::string Name() { return Converter<U>::Name(); }
  static Match Check(const Variant& v) { return v.isNil() ? Match::Exact : Converter<U>::Check(v); }
  static std::shared_ptr<T> From(const Variant& v) {
    U* p = Converter<U>::Pointer(v, true);
    if (!p) return nullptr;
    const ObjectHandle& h = v.AsObject();
    // Shares ownership with whatever keeps the object alive; a borrowed
    // object gives a pointer that owns nothing.
    if (h.owner) return std::shared_ptr<T>(h.owner, p);
    if (h.tracked) return std::shared_ptr<T>(h.scene.lock(), p);
    return std::shared_ptr<T>(std::shared_ptr<void>(), p);
  }
  static Variant To(const std::shared_ptr<T>& p) { return Variant(MakeHandle<T>(p)); }
};

template <class T>
struct Converter<Ref<T>, std::enable_if_t<IsHostClass<T>>> : NonObject<Ref<T>> {
  static std::string Name() { return Converter<T>::Name(); }
  static Match Check(const Variant& v) { return v.isNil() ? Match::Exact : Converter<T>::Check(v); }
  static Ref<T> From(const Variant& v) { return Ref<T>(Converter<T>::Pointer(v, true)); }
  static Variant To(const Ref<T>& r) { return Variant(MakeHandle<T>(r.get())); }
};

template <class T>
T FromVariant(const Variant& v) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_lvalue_reference_v<T>)
    return Converter<D>::From(v);
  else
    return D(Converter<D>::From(v));
}

template <class T>
Variant ToVariant(T&& value) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_array_v<std::remove_reference_t<T>>)
    return Variant(std::string_view(value));  // string literals
  else
    return Converter<D>::To(std::forward<T>(value));
}

// How well `v` fits T.
template <class T>
Match MatchOf(const Variant& v) {
  return Converter<std::remove_cvref_t<T>>::Check(v);
}

// ---------------------------------------------------------------------------
// Generated call glue.

namespace detail {

template <class R, class... A>
struct FunctionTraits {
  using Ret = R;
  using Args = std::tuple<A...>;
  static constexpr std::size_t arity = sizeof...(A);
};

// Lambdas and other function objects: from their call operator.
template <class M>
struct CallOperator;
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...)> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) const noexcept> : FunctionTraits<R, A...> {};
template <class R, class C, class... A>
struct CallOperator<R (C::*)(A...) noexcept> : FunctionTraits<R, A...> {};

template <class F>
struct Signature : CallOperator<decltype(&F::operator())> {
  static constexpr bool member = false;
};
template <class R, class... A>
struct Signature<R (*)(A...)> : FunctionTraits<R, A...> {
  static constexpr bool member = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = false;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : FunctionTraits<R, A...> {
  static constexpr bool member = true;
  using Class = C;
};

template <class F>
using SignatureOf = Signature<std::decay_t<F>>;

inline const Variant& NilValue() {
  static const Variant nil;
  return nil;
}

inline const Variant& ArgAt(std::span<const Variant> args, std::size_t i) { return i < args.size() ? args[i] : NilValue(); }

std::string ArgumentError(std::size_t index, const char* what);

// One argument, converted; a failure names the argument.
template <class P>
decltype(auto) Arg(std::span<const Variant> args, std::size_t index) {
  try {
    return Converter<std::remove_cvref_t<P>>::From(ArgAt(args, index));
  } catch (const DestroyedError& e) {
    throw DestroyedError(ArgumentError(index, e.what()));
  } catch (const ConversionError& e) {
    throw ConversionError(ArgumentError(index, e.what()));
  }
}

template <class... A>
Match CheckArgs(std::span<const Variant> args) {
  constexpr std::size_t n = sizeof...(A);
  if (args.size() > n) return Match::No;
  // Missing arguments are nil: fine for optional ones, but never exact.
  Match m = args.size() == n ? Match::Exact : Match::Convertible;
  std::size_t i = 0;
  ((m = Worst(m, Converter<std::remove_cvref_t<A>>::Check(ArgAt(args, i))), ++i), ...);
  (void)i;
  return m;
}

template <class... A>
std::string DescribeArgs() {
  std::string out = "(";
  bool first = true;
  ((out += (first ? "" : ", ") + Converter<std::remove_cvref_t<A>>::Name(), first = false), ...);
  (void)first;
  return out + ")";
}

// A result by its declared type: an object returned by reference is the
// host's own object (borrowed); by value it is a copy the script owns.
template <class R>
Variant ResultToVariant(R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsHostClass<D>) {
    if constexpr (std::is_lvalue_reference_v<R>)
      return Variant(MakeHandle<D>(&r));
    else
      return Converter<D>::To(std::move(r));
  } else {
    return ToVariant(std::forward<R>(r));
  }
}

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

template <class R>
void PushResult(std::vector<Variant>& out, R&& r) {
  using D = std::remove_cvref_t<R>;
  if constexpr (IsTuple<D>::value) {
    std::apply([&](auto&&... items) { (out.push_back(ToVariant(std::forward<decltype(items)>(items))), ...); },
               std::forward<R>(r));
  } else {
    out.push_back(ResultToVariant<R>(std::forward<R>(r)));
  }
}

// Calls f(converted args...) and stores its results.
template <class R, class ArgsTuple>
struct Caller;
template <class R, class... A>
struct Caller<R, std::tuple<A...>> {
  template <class F>
  static void Call(F&& f, std::span<const Variant> args, std::vector<Variant>& out) {
    (void)args;
    (void)out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      if constexpr (std::is_void_v<R>)
        f(Arg<A>(args, I)...);
      else
        PushResult<R>(out, f(Arg<A>(args, I)...));
    }(std::index_sequence_for<A...>{});
  }
  static Match Check(std::span<const Variant> args) { return CheckArgs<A...>(args); }
  static std::string Describe() { return DescribeArgs<A...>(); }
};

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using Type = std::tuple<Rest...>;
  using Head = First;
};

// The self parameter of a lambda registered as a method or accessor of T.
template <class T, class S>
decltype(auto) Self(void* self) {
  using B = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<S>>>;
  static_assert(std::is_base_of_v<B, T>, "the first parameter of a method lambda must be the object (T&, const T& or T*)");
  B* object = static_cast<T*>(self);
  if constexpr (std::is_pointer_v<std::remove_cvref_t<S>>)
    return object;
  else
    return static_cast<B&>(*object);
}

}  // namespace detail

template <class T>
class ClassDef : public ClassInfo {
 public:
  ClassDef(const ClassRegistry& registry, std::string name, std::string ns)
      : ClassInfo(registry, std::type_index(typeid(T)), Kind::Class, std::move(name), std::move(ns)) {
    if constexpr (std::is_base_of_v<Object, T>)
      toObject = [](void* p) -> Object* { return static_cast<Object*>(static_cast<T*>(p)); };
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>)
      addComponent = [](GameObject& object) { return MakeHandle<T>(object.template AddComponent<T>()); };
  }

  // Class.New(args...) builds a T owned by the script.
  template <class... A>
  ClassDef& Constructor() {
    Overload o;
    o.arity = sizeof...(A);
    o.check = &detail::CheckArgs<A...>;
    o.describe = &detail::DescribeArgs<A...>;
    o.invoke = [](void*, std::span<const Variant> args, std::vector<Variant>& out) {
      detail::Caller<void, std::tuple<A...>>::Call(
          [&](auto&&... a) {
            auto object = std::make_shared<T>(std::forward<decltype(a)>(a)...);
            out.push_back(Variant(MakeHandle<T>(object.get(), object)));
          },
          args, out);
    };
    constructor.overloads.push_back(std::move(o));
    return *this;
  }
  // A factory (returning T, std::shared_ptr<T> or T*) as a constructor.
  template <class F>
  ClassDef& Constructor(F factory) {
    constructor.overloads.push_back(MakeFree(std::move(factory)));
    return *this;
  }

  // An instance method: a member function pointer, or a lambda whose first
  // parameter is the object (T&, const T& or T*).
  template <class F>
  ClassDef& Method(std::string name, F f) {
    using S = detail::SignatureOf<F>;
    Overload o;
    if constexpr (S::member) {
      using C = typename S::Class;
      static_assert(std::is_base_of_v<C, T>, "a method of another class");
      using Call = detail::Caller<typename S::Ret, typename S::Args>;
      o.arity = static_cast<int>(S::arity);
      o.check = &Call::Check;
      o.describe = &Call::Describe;
      o.invoke = [f](void* self, std::span<const Variant> args, std::vector<Variant>& out) {
        C* object = static_cast<T*>(self);
        Call::Call([&](auto&&... a) -> decltype(auto) { return (object->*f)(std::forward<decltype(a)>(a)...); }, args,
                   out);
      };
    } else {
      static_assert(S::arity >= 1, "a method lambda takes the object first");
      using Rest = typename detail::DropFirst<typename S::Args>::Type;
      using Head = typename detail::DropFirst<typename S::Args>::Head;
      using Call = detail::Caller<typename S::Ret, Rest>;
      o.arity = static_cast<int>(S::arity - 1);
      o.check = &Call::Check;
      o.describe = &Call::Describe;
      o.invoke = [f](void* self, std::span<const Variant> args, std::vector<Variant>& out) {
        Call::Call([&](auto&&... a) -> decltype(auto) {
          return f(detail::Self<T, Head>(self), std::forward<decltype(a)>(a)...);
        }, args, out);
      };
    }
    MethodSlot(methods, std::move(name)).overloads.push_back(std::move(o));
    return *this;
  }

  // A static function: a function pointer or a lambda.
  template <class F>
  ClassDef& Static(std::string name, F f) {
    MethodSlot(statics, std::move(name)).overloads.push_back(MakeFree(std::move(f)));
    return *this;
  }

  // A read-only property: a const member function, a data member, or a
  // lambda taking the object.
  template <class G>
  ClassDef& Property(std::string name, G getter) {
    auto& p = PropertySlot(properties, std::move(name));
    p.get = MakeGetter(std::move(getter));
    p.set = nullptr;
    return *this;
  }
  // A read-write property: getter as above; setter a member function taking
  // the value, a data member, or a lambda taking the object and the value.
  template <class G, class S>
  ClassDef& Property(std::string name, G getter, S setter) {
    auto& p = PropertySlot(properties, std::move(name));
    p.get = MakeGetter(std::move(getter));
    MakeSetter(p, std::move(setter));
    return *this;
  }
  // A read-write field.
  template <class M, class C>
  ClassDef& Field(std::string name, M C::*member) {
    return Property(std::move(name), member, member);
  }

  // A static property: getter a function or lambda without arguments, or a
  // pointer to a variable; setter a function or lambda taking the value, or
  // a pointer to a variable.
  template <class G>
  ClassDef& StaticProperty(std::string name, G getter) {
    auto& p = PropertySlot(staticProperties, std::move(name));
    p.get = MakeStaticGetter(std::move(getter));
    p.set = nullptr;
    return *this;
  }
  template <class G, class S>
  ClassDef& StaticProperty(std::string name, G getter, S setter) {
    auto& p = PropertySlot(staticProperties, std::move(name));
    p.get = MakeStaticGetter(std::move(getter));
    MakeStaticSetter(p, std::move(setter));
    return *this;
  }
  template <class V>
  ClassDef& StaticField(std::string name, V* variable) {
    return StaticProperty(std::move(name), variable, variable);
  }

  // An enum nested in the class: Class.Name.Value.
  ClassDef& Enum(std::string name, std::initializer_list<std::pair<std::string_view, std::int64_t>> list) {
    EnumInfo e{std::move(name), {}};
    for (auto& [key, value] : list) e.values.emplace_back(std::string(key), value);
    enums.push_back(std::move(e));
    return *this;
  }

  template <class B>
  ClassDef& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "not a base class");
    baseType = std::type_index(typeid(B));
    toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

 private:
  template <class F>
  static Overload MakeFree(F f) {
    using S = detail::SignatureOf<F>;
    static_assert(!S::member, "a member function where a static function is expected");
    using Call = detail::Caller<typename S::Ret, typename S::Args>;
    Overload o;
    o.arity = static_cast<int>(S::arity);
    o.check = &Call::Check;
    o.describe = &Call::Describe;
    o.invoke = [f](void*, std::span<const Variant> args, std::vector<Variant>& out) { Call::Call(f, args, out); };
    return o;
  }

  template <class G>
  static std::function<Variant(void*)> MakeGetter(G getter) {
    if constexpr (std::is_member_object_pointer_v<G>) {
      return [getter](void* self) { return ToVariant(static_cast<T*>(self)->*getter); };
    } else {
      using S = detail::SignatureOf<G>;
      if constexpr (S::member) {
        return [getter](void* self) {
          using C = typename S::Class;
          C* object = static_cast<T*>(self);
          return ToVariant((object->*getter)());
        };
      } else {
        static_assert(S::arity == 1, "a getter lambda takes the object");
        using Head = typename detail::DropFirst<typename S::Args>::Head;
        return [getter](void* self) { return ToVariant(getter(detail::Self<T, Head>(self))); };
      }
    }
  }

  template <class S>
  static void MakeSetter(PropertyInfo& p, S setter) {
    if constexpr (std::is_member_object_pointer_v<S>) {
      using M = std::remove_cvref_t<decltype(std::declval<T&>().*setter)>;
      p.check = &MatchOf<M>;
      p.describe = &Converter<M>::Name;
      p.set = [setter](void* self, const Variant& v) { static_cast<T*>(self)->*setter = FromVariant<M>(v); };
    } else {
      using Sig = detail::SignatureOf<S>;
      if constexpr (Sig::member) {
        static_assert(Sig::arity == 1, "a setter takes the value");
        using V = std::tuple_element_t<0, typename Sig::Args>;
        p.check = &MatchOf<V>;
        p.describe = &Converter<std::remove_cvref_t<V>>::Name;
        p.set = [setter](void* self, const Variant& v) {
          using C = typename Sig::Class;
          C* object = static_cast<T*>(self);
          (object->*setter)(Converter<std::remove_cvref_t<V>>::From(v));
        };
      } else {
        static_assert(Sig::arity == 2, "a setter lambda takes the object and the value");
        using Head = std::tuple_element_t<0, typename Sig::Args>;
        using V = std::tuple_element_t<1, typename Sig::Args>;
        p.check = &MatchOf<V>;
        p.describe = &Converter<std::remove_cvref_t<V>>::Name;
        p.set = [setter](void* self, const Variant& v) {
          setter(detail::Self<T, Head>(self), Converter<std::remove_cvref_t<V>>::From(v));
        };
      }
    }
  }

  template <class G>
  static std::function<Variant(void*)> MakeStaticGetter(G getter) {
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
      return [getter](void*) { return ToVariant(*getter); };
    } else {
      return [getter](void*) { return ToVariant(getter()); };
    }
  }

  template <class S>
  static void MakeStaticSetter(PropertyInfo& p, S setter) {
    if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
      using V = std::remove_cv_t<std::remove_pointer_t<S>>;
      p.check = &MatchOf<V>;
      p.describe = &Converter<V>::Name;
      p.set = [setter](void*, const Variant& v) { *setter = FromVariant<V>(v); };
    } else {
      using Sig = detail::SignatureOf<S>;
      static_assert(Sig::arity == 1, "a static setter takes the value");
      using V = std::tuple_element_t<0, typename Sig::Args>;
      p.check = &MatchOf<V>;
      p.describe = &Converter<std::remove_cvref_t<V>>::Name;
      p.set = [setter](void*, const Variant& v) { setter(Converter<std::remove_cvref_t<V>>::From(v)); };
    }
  }
};

template <class T, class B>
ClassDef<T>& ClassRegistry::Class(std::string name, std::string ns) {
  if (ClassInfo* existing = FindMutable(std::type_index(typeid(T)))) return static_cast<ClassDef<T>&>(*existing);
  auto& def = static_cast<ClassDef<T>&>(Add(std::make_unique<ClassDef<T>>(*this, std::move(name), std::move(ns))));
  if constexpr (!std::is_void_v<B>) def.template Base<B>();
  return def;
}

template <class E>
ClassInfo& ClassRegistry::Enum(std::string name, std::string ns,
                               std::initializer_list<std::pair<std::string_view, std::int64_t>> list) {
  if (ClassInfo* existing = FindMutable(std::type_index(typeid(E)))) return *existing;
  auto info = std::make_unique<ClassInfo>(*this, std::type_index(typeid(E)), ClassInfo::Kind::Enum, std::move(name),
                                          std::move(ns));
  for (auto& [key, value] : list) info->values.emplace_back(std::string(key), value);
  return Add(std::move(info));
}

}  // namespace engine
