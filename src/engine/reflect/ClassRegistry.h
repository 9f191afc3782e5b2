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
// and the folder's entry (RegisterPatchClasses in patch/Classes_lua.cpp)
// calls it; the start-up list runs each folder's entry once through
// ClassRegistry::Instance().AddRegistrar.
//
// Argument and result conversion is generated from the C++ signatures
// (Converter<T>). Several registrations under one name are overloads:
// a call takes the first whose arity and argument types match exactly, else
// the first that matches with conversions (a string where bytes are taken,
// a fractional number where an integer is taken, nil for an empty string).
// A function returning std::tuple gives several results, which is how
// out-parameters reach scripts.
//
// This header brings all of the registry; its parts are
//   ClassInfo.h           the plain descriptions: ClassInfo, FunctionInfo, PropertyInfo, EnumInfo
//   ArgumentConversion.h  Converter<T> for plain values; FromVariant, ToVariant, MatchOf
//   ObjectConversion.h    host objects as values: MakeHandle, Converter for registered classes
//   HostCall.h            C++ callables as overloads: signatures, argument checks, results
//   ClassBuilder.h        ClassDef<T>, what registry.Class<T>(...) answers
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/reflect/ArgumentConversion.h"
#include "engine/reflect/ClassBuilder.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/HostCall.h"
#include "engine/reflect/ObjectConversion.h"

namespace engine {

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

  // Objects of D, a class derived from the registered T that has no
  // description of its own (a font of one kind behind UIFont), are seen as T
  // where only their dynamic type is known (an asset handed out as an Object).
  template <class T, class D>
  void ImplementedBy();
  // How an object of `type` is seen when `type` itself is not registered, or nullptr.
  const detail::Implementation* FindImplementation(std::type_index type) const;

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
  std::unordered_map<std::type_index, detail::Implementation> implementations_;
};

template <class T, class D>
void ClassRegistry::ImplementedBy() {
  static_assert(std::is_base_of_v<T, D> && std::is_polymorphic_v<T>, "an implementation derives from the class");
  implementations_[std::type_index(typeid(D))] = {
      Find<T>(), [](void* complete) -> void* { return static_cast<T*>(static_cast<D*>(complete)); }};
}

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
