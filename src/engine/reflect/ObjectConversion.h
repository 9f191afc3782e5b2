#pragma once
// Host objects as values: MakeHandle, which turns a host object into the
// handle scripts hold (owned, borrowed or watching a scene object), and the
// Converters for registered classes and for pointers, shared pointers and
// Refs to them; and the Converter of value types, which are copied inline.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/ValueType.h"
#include "engine/reflect/Variant.h"

namespace engine {

// A transform belongs to its scene object; its header comes with the classes that use it.
class Transform;

namespace detail {
// The process-wide registry's description of `type`, or nullptr; a function
// of its own so that the conversions need not include the registry.
const ClassInfo* RegisteredClass(std::type_index type);
// A class without a description of its own, seen as a registered base (ClassRegistry::ImplementedBy).
struct Implementation {
  const ClassInfo* type = nullptr;
  void* (*cast)(void* complete) = nullptr;  // the complete object as a pointer to `type`'s class
};
const Implementation* ImplementationOf(std::type_index type);
template <class T>
concept SharedFromThis = requires(T* p) { p->weak_from_this(); };
}  // namespace detail

// The registered description of T, looked up once it exists.
template <class T>
const ClassInfo* ClassInfoOf() {
  static const ClassInfo* cached = nullptr;
  if (!cached) cached = detail::RegisteredClass(std::type_index(typeid(T)));
  return cached;
}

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
      if (const ClassInfo* dynamic = detail::RegisteredClass(std::type_index(typeid(*object)))) {
        info = dynamic;
        ptr = const_cast<void*>(identity);
      } else if (const detail::Implementation* as = detail::ImplementationOf(std::type_index(typeid(*object)));
                 as && as->type) {
        info = as->type;
        ptr = as->cast(const_cast<void*>(identity));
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

// A registered host class, by value or reference.
template <class T, class>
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

// A value type (IsValueType): copied into the Variant and out of it.
template <class T>
struct Converter<T, std::enable_if_t<kIsValueType<T>>> : NonObject<T> {
  static std::string Name() {
    const ClassInfo* info = ClassInfoOf<T>();
    return info ? info->fullName : std::string("value");
  }
  static Match Check(const Variant& v) {
    return v.isValue() && v.AsValue().type == ClassInfoOf<T>() ? Match::Exact : Match::No;
  }
  // A view of the Variant's bytes, which outlive the call it is an argument of.
  static const T& From(const Variant& v) {
    if (Check(v) == Match::No) throw ConversionError(detail::Mismatch(Name(), v));
    return *std::launder(reinterpret_cast<const T*>(v.AsValue().bytes));
  }
  static Variant To(const T& value) {
    InlineValue out;
    out.type = ClassInfoOf<T>();
    if (!out.type) throw ConversionError(detail::NotRegistered(typeid(T)));
    std::memcpy(out.bytes, &value, sizeof(T));
    return Variant(out);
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

}  // namespace engine
