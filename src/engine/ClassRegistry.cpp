/*
 * Implements the non-template half of the class descriptions: naming and comparing variants,
 * picking overloads, walking base classes and looking up registered types. Registrars run through
 * the registry and fill its entries; later lookups start from a C++ type or a full script name and
 * climb from class to base by way of the registry. The registry's list owns the descriptions,
 * while its two maps and the cached base links hold plain pointers to them. The detail functions
 * build texts for conversions and their errors.
 */
#include "engine/ClassRegistry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

// ---- Variant ----

std::string Variant::TypeName() const {
  switch (type()) {
    case Type::Nil: return "nil";
    case Type::Bool: return "boolean";
    case Type::Number:
    case Type::Integer: return "number";
    case Type::String: return "string";
    case Type::Bytes: return "byte array";
    case Type::Array: return "table";
    case Type::Callable: return "function";
    case Type::Object: {
      const ObjectHandle& h = AsObject();
      return h.type ? h.type->fullName : "host object";
    }
  }
  return "?";
}

// Numbers compare by value across the integer and floating kinds, so integer 2 equals 2.0; other
// kinds must match. Arrays compare element by element, but byte arrays and functions by shared
// pointer, so two separate byte arrays with equal contents differ.
bool Variant::operator==(const Variant& other) const {
  if (isNumber() && other.isNumber()) {
    if (isInteger() && other.isInteger()) return AsInteger() == other.AsInteger();
    return AsNumber() == other.AsNumber();
  }
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Nil: return true;
    case Type::Bool: return AsBool() == other.AsBool();
    case Type::String: return AsString() == other.AsString();
    case Type::Bytes: return AsBytes() == other.AsBytes();
    case Type::Array: return AsArray() == other.AsArray();
    case Type::Callable: return AsCallable() == other.AsCallable();
    // Identity is the address of the whole object, so handles made through different base pointers
    // still match.
    case Type::Object: return AsObject().identity == other.AsObject().identity;
    default: return false;
  }
}

// ---- functions ----

const Overload* FunctionInfo::Resolve(std::span<const Variant> args) const {
  // Keeps the first convertible overload while the scan goes on for an exact one: with (string)
  // registered before (number), the argument 5 picks (number).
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
}  // namespace

// fullName reads the members, because the parameters of the same names are already moved from;
// this relies on name and ns being declared before it.
ClassInfo::ClassInfo(const ClassRegistry& registry, std::type_index type, Kind kind, std::string name, std::string ns)
    : registry(registry),
      type(type),
      kind(kind),
      name(std::move(name)),
      ns(std::move(ns)),
      fullName(Join(this->ns, this->name)) {}

const ClassInfo* ClassInfo::BaseClass() const {
  // Resolved on first use: a base may be described after its derived class.
  if (!base_ && baseType) base_ = registry.Find(*baseType);
  // Null when no base is set or it is not registered yet; in the latter case the next call
  // searches again.
  return base_;
}

bool ClassInfo::IsA(const ClassInfo* other) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (c == other) return true;
  return false;
}

// Each step goes through toBase because a base subobject may lie at another address than the
// derived object.
void* ClassInfo::CastTo(void* p, std::type_index target) const {
  const ClassInfo* c = this;
  while (c) {
    if (c->type == target) return p;
    if (!c->toBase || !c->baseType) return nullptr;
    // Tested before BaseClass(), so a direct base is reachable even without a description of its
    // own; classes above an undescribed base are not.
    if (*c->baseType == target) return c->toBase(p);
    p = c->toBase(p);
    c = c->BaseClass();
  }
  return nullptr;
}

// The nearest class with the name wins, and overloads are not merged: a derived Set(string) hides
// a base Set(number).
const FunctionInfo* ClassInfo::FindMethod(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (auto* f = FindIn(c->methods, n)) return f;
  return nullptr;
}

const FunctionInfo* ClassInfo::FindStatic(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (auto* f = FindIn(c->statics, n)) return f;
  return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (auto* p = FindIn(c->properties, n)) return p;
  return nullptr;
}

const PropertyInfo* ClassInfo::FindStaticProperty(std::string_view n) const {
  for (const ClassInfo* c = this; c; c = c->BaseClass())
    if (auto* p = FindIn(c->staticProperties, n)) return p;
  return nullptr;
}

// Finds or appends the entry, so repeated registrations of one name gather as overloads. Use the
// reference at once: the list may move its entries when it grows.
FunctionInfo& ClassInfo::MethodSlot(std::vector<FunctionInfo>& list, std::string n) {
  if (auto* f = FindIn(list, n)) return *f;
  list.push_back(FunctionInfo{std::move(n), {}});
  return list.back();
}

// A repeated name gets the existing entry, so its accessors are replaced.
PropertyInfo& ClassInfo::PropertySlot(std::vector<PropertyInfo>& list, std::string n) {
  if (auto* p = FindIn(list, n)) return *p;
  list.push_back(PropertyInfo{});
  list.back().name = std::move(n);
  return list.back();
}

// ---- registry ----

ClassRegistry& ClassRegistry::Instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::AddRegistrar(Registrar registrar) {
  // Recorded before it runs, so a registrar that reaches itself again does not recurse.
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
  // The maps point at the heap object, which stays put when classes_ grows.
  byType_[ref.type] = &ref;
  byName_[ref.fullName] = &ref;
  classes_.push_back(std::move(info));
  return ref;
}

// ---- conversion messages ----

namespace detail {

std::string NotRegistered(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  // The demangler's buffer comes from malloc; name already holds a copy, and freeing null does
  // nothing.
  std::free(readable);
  return "the host type " + name + " is not registered for scripts";
}

std::string Mismatch(std::string_view expected, const Variant& got) {
  return std::string(expected) + " expected, got " + got.TypeName();
}

std::string NumberText(double d) {
  // Lua's own number format, so that a number passed as text reads the same.
  char buffer[32];
  // Fourteen significant digits: 3.0 gives "3" and 0.1 + 0.2 gives "0.3".
  std::snprintf(buffer, sizeof buffer, "%.14g", d);
  return buffer;
}

std::string ArgumentError(std::size_t index, const char* what) {
  // Indexes count from zero, messages from one: index 0 reads "argument 1".
  return "argument " + std::to_string(index + 1) + ": " + what;
}

}  // namespace detail
}  // namespace engine
