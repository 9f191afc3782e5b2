#pragma once
// ClassDef<T>, the description of one class as its registration function
// writes it: registry.Class<T>(name, ns) answers one, and its Constructor,
// Method, Static, Property, Field, StaticProperty, StaticField, Enum,
// Operator and Base calls turn C++ constructors, member pointers, function pointers and
// lambdas into the overloads and accessors of the ClassInfo it is.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/CheckedNumber.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/HostCall.h"
#include "engine/reflect/Object.h"
#include "engine/reflect/ObjectConversion.h"
#include "engine/reflect/ValueType.h"
#include "engine/reflect/Variant.h"

namespace engine {

class Component;

namespace detail {
// Adds a T to `object`; a template of the object's type too, so that only
// the classes that are components need the scene's headers.
template <class T, class SceneObject>
ObjectHandle AddComponentTo(SceneObject& object) {
  return MakeHandle<T>(object.template AddComponent<T>());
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
      addComponent = [](GameObject& object) { return detail::AddComponentTo<T>(object); };
    if constexpr (kIsValueType<T>) {
      static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= InlineValue::kCapacity && alignof(T) <= 8,
                    "a value type is a small plain struct");
      valueSize = sizeof(T);
    }
  }

  // Class.New(args...) builds a T owned by the script.
  template <class... A>
  ClassDef& Constructor() {
    using Call = detail::Caller<void, std::tuple<A...>>;
    constructor.overloads.push_back(
        detail::MakeOverload<Call>([](void*, std::span<const Variant> args, std::vector<Variant>& out) {
          Call::Call(
              [&](auto&&... a) {
                if constexpr (kIsValueType<T>) {
                  out.push_back(ToVariant(T{std::forward<decltype(a)>(a)...}));
                } else {
                  auto object = std::make_shared<T>(std::forward<decltype(a)>(a)...);
                  out.push_back(Variant(MakeHandle<T>(object.get(), object)));
                }
              },
              args, out);
        }));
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
    auto& overloads = MethodSlot(methods, std::move(name)).overloads;
    if constexpr (S::member) {
      using C = typename S::Class;
      static_assert(std::is_base_of_v<C, T>, "a method of another class");
      using Call = detail::Caller<typename S::Ret, typename S::Args>;
      overloads.push_back(
          detail::MakeOverload<Call>([f](void* self, std::span<const Variant> args, std::vector<Variant>& out) {
            C* object = static_cast<T*>(self);
            Call::Call([&](auto&&... a) -> decltype(auto) { return (object->*f)(std::forward<decltype(a)>(a)...); },
                       args, out);
          }));
    } else {
      static_assert(S::arity >= 1, "a method lambda takes the object first");
      using Rest = typename detail::DropFirst<typename S::Args>::Type;
      using Head = typename detail::DropFirst<typename S::Args>::Head;
      using Call = detail::Caller<typename S::Ret, Rest>;
      overloads.push_back(
          detail::MakeOverload<Call>([f](void* self, std::span<const Variant> args, std::vector<Variant>& out) {
            Call::Call([&](auto&&... a) -> decltype(auto) {
              return f(detail::Self<T, Head>(self), std::forward<decltype(a)>(a)...);
            }, args, out);
          }));
    }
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
    SetGetter(p, std::move(getter));
    p.set = nullptr;
    p.setValue = nullptr;
    return *this;
  }
  // A read-write property: getter as above; setter a member function taking
  // the value, a data member, or a lambda taking the object and the value.
  template <class G, class S>
  ClassDef& Property(std::string name, G getter, S setter) {
    auto& p = PropertySlot(properties, std::move(name));
    SetGetter(p, std::move(getter));
    MakeSetter(p, std::move(setter));
    return *this;
  }
  // A read-write field. A value type's fields are also its layout, which
  // the script binding copies field by field.
  template <class M, class C>
  ClassDef& Field(std::string name, M C::*member) {
    if constexpr (kIsValueType<T>) {
      static_assert(std::is_same_v<M, float> || kIsValueType<M>, "a value type's fields are floats or values");
      static const T probe{};
      const auto offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&(probe.*member)) -
                                                   reinterpret_cast<const unsigned char*>(&probe));
      const ClassInfo* (*nested)() = nullptr;
      if constexpr (kIsValueType<M>) nested = &ClassInfoOf<M>;
      valueFields.push_back({name, offset, nested});
    }
    return Property(std::move(name), member, member);
  }

  // Declares that the arithmetic operators act on each field alone (ClassInfo::componentwise).
  ClassDef& Componentwise() {
    static_assert(kIsValueType<T>, "only a value type's operators act on its fields");
    componentwise = true;
    return *this;
  }

  // Declares ClassInfo::plainValueProperties.
  ClassDef& PlainValueProperties() {
    plainValueProperties = true;
    return *this;
  }

  // An operator: a function or lambda taking the operands (one for Negate
  // and ToString, two for the others; either may be the class).
  template <class F>
  ClassDef& Operator(engine::Operator op, F f) {
    static constexpr const char* kNames[] = {"operator +", "operator -", "operator *", "operator /",
                                             "operator unary -", "operator ==", "tostring"};
    FunctionInfo& slot = operators[static_cast<int>(op)];
    slot.name = kNames[static_cast<int>(op)];
    slot.overloads.push_back(MakeFree(std::move(f)));
    return *this;
  }

  // A static property: getter a function or lambda without arguments, or a
  // pointer to a variable; setter a function or lambda taking the value, or
  // a pointer to a variable.
  template <class G>
  ClassDef& StaticProperty(std::string name, G getter) {
    auto& p = PropertySlot(staticProperties, std::move(name));
    p.get = MakeStaticGetter(std::move(getter));
    p.describe = &StaticGetterType<G>;
    p.set = nullptr;
    return *this;
  }
  template <class G, class S>
  ClassDef& StaticProperty(std::string name, G getter, S setter) {
    auto& p = PropertySlot(staticProperties, std::move(name));
    p.get = MakeStaticGetter(std::move(getter));
    p.describe = &StaticGetterType<G>;
    MakeStaticSetter(p, std::move(setter));
    return *this;
  }
  template <class V>
    requires(!std::is_function_v<V>)
  ClassDef& StaticField(std::string name, V* variable) {
    return StaticProperty(std::move(name), variable, variable);
  }
  // A read-write static field whose variable an accessor gives, such as a
  // setting of the current client: scripts see a static as before, and each
  // client reads and writes its own.
  template <class V>
  ClassDef& StaticField(std::string name, V& (*variable)()) {
    return StaticProperty(
        std::move(name), [variable] { return variable(); }, [variable](const V& value) { variable() = value; });
  }
  // The same for a member of a state an accessor gives.
  template <class S, class M>
  ClassDef& StaticField(std::string name, S& (*state)(), M S::*member) {
    return StaticProperty(
        std::move(name), [state, member] { return state().*member; },
        [state, member](const M& value) { state().*member = value; });
  }

  // An enum nested in the class: Class.Name.Value.
  ClassDef& Enum(std::string name, std::initializer_list<std::pair<std::string_view, std::int64_t>> list) {
    EnumInfo e{std::move(name), {}};
    for (auto& [key, value] : list) e.values.emplace_back(std::string(key), value);
    enums.push_back(std::move(e));
    return *this;
  }

  // The one-line description of the member `member` (a method, static or
  // property of this class), which editors show. A name the class lacks is
  // a mistake of the registration.
  ClassDef& Doc(std::string_view member, std::string text) {
    std::string* doc = nullptr;
    for (auto* list : {&methods, &statics})
      for (auto& f : *list)
        if (f.name == member) doc = &f.doc;
    for (auto* list : {&properties, &staticProperties})
      for (auto& p : *list)
        if (p.name == member) doc = &p.doc;
    if (!doc) throw std::logic_error(fullName + " has no member " + std::string(member) + " to describe");
    *doc = std::move(text);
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
  // What a property's setter takes, for checks and messages.
  template <class V>
  static void Takes(PropertyInfo& p) {
    p.check = &MatchOf<V>;
    p.describe = &Converter<std::remove_cvref_t<V>>::Name;
    p.rangeFault = &RangeFault<V>;
  }

  template <class F>
  static Overload MakeFree(F f) {
    using S = detail::SignatureOf<F>;
    static_assert(!S::member, "a member function where a static function is expected");
    using Call = detail::Caller<typename S::Ret, typename S::Args>;
    return detail::MakeOverload<Call>(
        [f](void*, std::span<const Variant> args, std::vector<Variant>& out) { Call::Call(f, args, out); });
  }

  // The property's getter; for a value type also its class (PropertyInfo::valueType).
  template <class G>
  static void SetGetter(PropertyInfo& p, G getter) {
    auto read = [getter](void* self) -> decltype(auto) {
      if constexpr (std::is_member_object_pointer_v<G>) {
        return static_cast<T*>(self)->*getter;
      } else {
        using S = detail::SignatureOf<G>;
        if constexpr (S::member) {
          using C = typename S::Class;
          C* object = static_cast<T*>(self);
          return (object->*getter)();
        } else {
          static_assert(S::arity == 1, "a getter lambda takes the object");
          using Head = typename detail::DropFirst<typename S::Args>::Head;
          return getter(detail::Self<T, Head>(self));
        }
      }
    };
    p.get = [read](void* self) { return ToVariant(read(self)); };
    using R = std::remove_cvref_t<decltype(read(nullptr))>;
    p.describe = &Converter<R>::Name;  // a setter, if any, names what it takes
    if constexpr (kIsValueType<R>) p.valueType = &ClassInfoOf<R>;
  }

  // `apply(self, value)` as the property's setter, from a Variant and, for
  // a value type, from its bytes.
  template <class V, class Apply>
  static void SetWith(PropertyInfo& p, Apply apply) {
    using D = std::remove_cvref_t<V>;
    Takes<V>(p);
    p.set = [apply](void* self, const Variant& v) { apply(self, Converter<D>::From(v)); };
    if constexpr (kIsValueType<D>) {
      p.valueType = &ClassInfoOf<D>;
      p.setValue = [apply](void* self, const void* bytes) { apply(self, *static_cast<const D*>(bytes)); };
    }
  }

  template <class S>
  static void MakeSetter(PropertyInfo& p, S setter) {
    if constexpr (std::is_member_object_pointer_v<S>) {
      using M = std::remove_cvref_t<decltype(std::declval<T&>().*setter)>;
      SetWith<M>(p, [setter](void* self, auto&& value) {
        static_cast<T*>(self)->*setter = std::forward<decltype(value)>(value);
      });
    } else {
      using Sig = detail::SignatureOf<S>;
      if constexpr (Sig::member) {
        static_assert(Sig::arity == 1, "a setter takes the value");
        using V = std::tuple_element_t<0, typename Sig::Args>;
        SetWith<V>(p, [setter](void* self, auto&& value) {
          using C = typename Sig::Class;
          C* object = static_cast<T*>(self);
          (object->*setter)(std::forward<decltype(value)>(value));
        });
      } else {
        static_assert(Sig::arity == 2, "a setter lambda takes the object and the value");
        using Head = std::tuple_element_t<0, typename Sig::Args>;
        using V = std::tuple_element_t<1, typename Sig::Args>;
        SetWith<V>(p, [setter](void* self, auto&& value) {
          setter(detail::Self<T, Head>(self), std::forward<decltype(value)>(value));
        });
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

  // What a static getter gives, by its script type.
  template <class G>
  static std::string StaticGetterType() {
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>)
      return Converter<std::remove_cv_t<std::remove_pointer_t<G>>>::Name();
    else
      return Converter<std::remove_cvref_t<std::invoke_result_t<G>>>::Name();
  }

  template <class S>
  static void MakeStaticSetter(PropertyInfo& p, S setter) {
    if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
      using V = std::remove_cv_t<std::remove_pointer_t<S>>;
      Takes<V>(p);
      p.set = [setter](void*, const Variant& v) { *setter = FromVariant<V>(v); };
    } else {
      using Sig = detail::SignatureOf<S>;
      static_assert(Sig::arity == 1, "a static setter takes the value");
      using V = std::tuple_element_t<0, typename Sig::Args>;
      Takes<V>(p);
      p.set = [setter](void*, const Variant& v) { setter(Converter<std::remove_cvref_t<V>>::From(v)); };
    }
  }
};

}  // namespace engine
