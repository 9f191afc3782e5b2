/*
 * Answers questions about a class description: which overload fits a call, which member a name
 * means, how a pointer becomes one to a base. Member search, IsA and CastTo climb through
 * BaseClass, which asks the registry for the base and keeps the answer. The slot functions find or
 * add a member by name.
 */
#include "engine/reflect/ClassInfo.h"

#include <string>
#include <string_view>
#include <utility>

#include "engine/reflect/ClassRegistry.h"

namespace engine {

// ---- functions ----

const Overload* FunctionInfo::Resolve(std::span<const Variant> args) const {
  // An exact match returns at once, even after a convertible one: of Convertible, Convertible,
  // Exact the third wins; without it, the first.
  const Overload* convertible = nullptr;
  for (auto& o : overloads) {
    Match m = o.check(args);
    if (m == Match::Exact) return &o;
    if (m == Match::Convertible && !convertible) convertible = &o;
  }
  return convertible;
}

std::string FunctionInfo::Candidates() const {
  std::string out;
  for (auto& o : overloads) {
    if (!out.empty()) out += " or ";
    out += o.describe();
  }
  return out;
}

// ---- classes ----

namespace {
std::string Join(const std::string& ns, const std::string& name) { return ns.empty() ? name : ns + "." + name; }

template <class List>
auto FindIn(List& list, std::string_view name) -> decltype(&list.front()) {
  for (auto& item : list)
    if (item.name == name) return &item;
  return nullptr;
}

// The member named `name` in `list` of the class or of its nearest base that has one.
template <class Item>
const Item* FindUp(const ClassInfo* c, std::vector<Item> ClassInfo::*list, std::string_view name) {
  for (; c; c = c->BaseClass())
    if (const Item* item = FindIn(c->*list, name)) return item;
  return nullptr;
}
}  // namespace

// fullName is joined from the members, as the parameters are already moved from; name and ns must
// stay declared before it.
ClassInfo::ClassInfo(const ClassRegistry& registry, std::type_index type, Kind kind, std::string name, std::string ns)
    : registry(registry),
      type(type),
      kind(kind),
      name(std::move(name)),
      ns(std::move(ns)),
      fullName(Join(this->ns, this->name)) {}

// A failed lookup is not kept, so a base registered later is still found.
const ClassInfo* ClassInfo::BaseClass() const {
  // Resolved on first use: a base may be described after its derived class.
  if (!base_ && baseType) base_ = registry.Find(*baseType);
  return base_;
}

bool ClassInfo::IsA(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (c == other) return true;
  return false;
}

void* ClassInfo::CastTo(void* p, std::type_index target) const {
  const ClassInfo* c = this;
  while (c) {
    if (c->type == target) return p;
    if (!c->toBase || !c->baseType) return nullptr;
    // Needs no lookup of the base, so a cast to the direct base works even while that is
    // unregistered.
    if (*c->baseType == target) return c->toBase(p);
    p = c->toBase(p);
    c = c->BaseClass();
  }
  return nullptr;
}

// A name found in a derived class hides the base's overloads of it; they are not merged.
const FunctionInfo* ClassInfo::FindMethod(std::string_view n) const { return FindUp(this, &ClassInfo::methods, n); }
const FunctionInfo* ClassInfo::FindStatic(std::string_view n) const { return FindUp(this, &ClassInfo::statics, n); }
const PropertyInfo* ClassInfo::FindProperty(std::string_view n) const { return FindUp(this, &ClassInfo::properties, n); }
const PropertyInfo* ClassInfo::FindStaticProperty(std::string_view n) const {
  return FindUp(this, &ClassInfo::staticProperties, n);
}

// The reference holds only until the list grows again, since push_back may move the elements.
FunctionInfo& ClassInfo::MethodSlot(std::vector<FunctionInfo>& list, std::string n) {
  if (auto* f = FindIn(list, n)) return *f;
  list.push_back(FunctionInfo{std::move(n), {}});
  return list.back();
}

PropertyInfo& ClassInfo::PropertySlot(std::vector<PropertyInfo>& list, std::string n) {
  if (auto* p = FindIn(list, n)) return *p;
  list.push_back(PropertyInfo{});
  list.back().name = std::move(n);
  return list.back();
}

}  // namespace engine
