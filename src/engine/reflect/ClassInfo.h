#pragma once
// The plain description of one host class as scripts and content see it:
// its functions with their overloads, its properties, enums and base. The
// registry (ClassRegistry.h) owns these; the builder (ClassBuilder.h) fills
// them in from C++ signatures; the Lua binding and the content reader read
// them.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/reflect/Variant.h"

namespace engine {

class ClassRegistry;
class GameObject;

// How well a value fits a parameter.
enum class Match : std::uint8_t { No, Convertible, Exact };
inline Match Worst(Match a, Match b) { return a < b ? a : b; }

using Invoker = std::function<void(void* self, std::span<const Variant> args, std::vector<Variant>& results)>;

struct Overload {
  int arity = 0;
  Match (*check)(std::span<const Variant> args) = nullptr;
  std::string (*describe)() = nullptr;  // "(number, string)", for messages
  std::string (*describeResults)() = nullptr;  // "number, string"; empty for none; nullptr: not known
  Invoker invoke;
};

struct FunctionInfo {
  std::string name;
  std::vector<Overload> overloads;
  std::string doc{};  // one line for editors, where the script API page has one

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
  std::string doc;                                         // as FunctionInfo::doc
  // Why a value read from a file does not fit (a number beyond the range of
  // the type `set` takes), or empty; scripts' values are not held to it.
  std::string (*rangeFault)(const Variant& value) = nullptr;
  // A property of a value type: its class, and `set` from the value's
  // bytes, with no Variant in between (the script binding's hot path).
  const ClassInfo* (*valueType)() = nullptr;
  std::function<void(void* self, const void* bytes)> setValue;  // empty: read-only
  bool readOnly() const { return !set; }
};

// A field of a value type as it lies in the value's bytes: a float, or a
// nested value type (a Bounds' centre).
struct ValueField {
  std::string name;
  std::size_t offset = 0;
  const ClassInfo* (*nested)() = nullptr;  // the nested value's class; nullptr for a float
};

// The operators a class may define for scripts.
enum class Operator : std::uint8_t { Add, Subtract, Multiply, Divide, Negate, Equal, ToString, Count };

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
  // Value types: the size of their bytes (0 for every other class), and
  // their fields in order.
  std::size_t valueSize = 0;
  std::vector<ValueField> valueFields;
  // By Operator; a class without one has no overloads there.
  FunctionInfo operators[static_cast<int>(Operator::Count)];
  // Value types of floats: their +, -, unary -, * and / act on each field
  // alone (by the same field of the other operand, or by the number), for
  // the operand types those operators take; the script binding may then
  // compute them without calling the host.
  bool componentwise = false;
  // Its properties of value types neither call scripts nor throw, read or
  // written with a value of their type (a transform's pose): the script
  // binding may call them from code the JIT compiled, through the FFI.
  bool plainValueProperties = false;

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

}  // namespace engine
