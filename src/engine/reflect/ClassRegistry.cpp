/*
 * Owns the class descriptions and finds them by C++ type or by full name. Add puts each one in the
 * owning list and in two maps of plain pointers, which stay valid when the list reallocates
 * because the descriptions themselves do not move.
 */
#include "engine/reflect/ClassRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::AddRegistrar(Registrar registrar) {
  // The registrar is recorded before it runs, so adding it again from inside itself does nothing.
  if (!registrar || !registrars_.insert(registrar).second) return;
  registrar(*this);
}

const ClassInfo* ClassRegistry::Find(std::type_index type) const { return FindMutable(type); }

ClassInfo* ClassRegistry::FindMutable(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::Find(std::string_view fullName) const {
  auto it = byName_.find(std::string(fullName));
  return it == byName_.end() ? nullptr : it->second;
}

ClassInfo& ClassRegistry::Add(std::unique_ptr<ClassInfo> info) {
  ClassInfo& ref = *info;
  byType_[ref.type] = &ref;
  // A later description with the same full name takes over this entry; the earlier one is still
  // found by type.
  byName_[ref.fullName] = &ref;
  classes_.push_back(std::move(info));
  return ref;
}

const detail::Implementation* ClassRegistry::FindImplementation(std::type_index type) const {
  auto it = implementations_.find(type);
  return it == implementations_.end() ? nullptr : &it->second;
}

namespace detail {
const ClassInfo* RegisteredClass(std::type_index type) { return ClassRegistry::Instance().Find(type); }
const Implementation* ImplementationOf(std::type_index type) {
  return ClassRegistry::Instance().FindImplementation(type);
}
}  // namespace detail

}  // namespace engine
