/*
 * Names a Variant's type for scripts and compares two Variants, each by switching on the kind
 * held.
 */
#include "engine/reflect/Variant.h"

#include <cstring>
#include <string>

#include "engine/reflect/ClassInfo.h"

namespace engine {

std::string Variant::TypeName() const {
  switch (type()) {
    case Type::Nil: return "nil";
    case Type::Bool: return "boolean";
    case Type::Number:
    case Type::Integer: return "number";
    case Type::String: return "string";
    case Type::Bytes: return "byte array";
    case Type::Array:
    case Type::Table: return "table";
    case Type::Callable: return "function";
    case Type::Object: {
      const ObjectHandle& h = AsObject();
      return h.type ? h.type->fullName : "host object";
    }
    // The type is set here: a Variant built from a value without one stays nil.
    case Type::Value: return AsValue().type->fullName;
  }
  return "?";
}

bool Variant::operator==(const Variant& other) const {
  if (isNumber() && other.isNumber()) {
    // Equal bits with different signedness match only when non-negative: 5 equals Unsigned(5), but
    // -1 differs from Unsigned(UINT64_MAX), which has the same bits.
    if (isInteger() && other.isInteger())
      return AsInteger() == other.AsInteger() && (isUnsigned() == other.isUnsigned() || AsInteger() >= 0);
    // With a double on either side both compare as doubles, so integer 2 equals 2.0.
    return AsNumber() == other.AsNumber();
  }
  if (type() != other.type()) return false;
  switch (type()) {
    case Type::Nil: return true;
    case Type::Bool: return AsBool() == other.AsBool();
    case Type::String: return AsString() == other.AsString();
    case Type::Bytes: return AsBytes() == other.AsBytes();
    case Type::Array: return AsArray() == other.AsArray();
    // Pairs compare in stored order, so the same entries in another order are unequal.
    case Type::Table: return AsTable() == other.AsTable();
    case Type::Callable: return AsCallable() == other.AsCallable();
    case Type::Object: return AsObject().identity == other.AsObject().identity;
    case Type::Value:
      // Types must match first, so one valueSize fits both; bytewise, 0.0f and -0.0f differ.
      return AsValue().type == other.AsValue().type &&
             std::memcmp(AsValue().bytes, other.AsValue().bytes, AsValue().type->valueSize) == 0;
    default: return false;
  }
}

}  // namespace engine
