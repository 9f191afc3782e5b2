// Describes JavaHelper to the class registry, for scripts.
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "device/JavaHelper.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {
namespace {

using engine::JavaType;
using engine::Variant;
using OptionalArgs = std::optional<Variant::Array>;
using OptionalType = std::optional<std::string>;

// A script's value as a Java argument: a whole number is an int, or a long
// where an int cannot hold it; any other number a float.
engine::JavaValue ToJava(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Nil: return std::monostate{};
    case Variant::Type::Bool: return v.AsBool();
    case Variant::Type::String: return v.AsString();
    case Variant::Type::Integer:
    case Variant::Type::Number: {
      // For example, 5 and 5.0 both pass as the int 5, 3000000000 is above INT32_MAX and passes as
      // a long, and 2.5 is not whole and passes as a float.
      double d = v.AsNumber();
      // Whole numbers within a long's range (checked before any cast, which would be undefined beyond it).
      if (v.isInteger() || (std::trunc(d) == d && std::fabs(d) < 9.2e18)) {
        std::int64_t i = v.AsInteger();
        if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<std::int32_t>(i);
        return i;
      }
      // The negated comparison also catches NaN, for which a plain "greater than" would be false
      // and let it through. Whole numbers of 9.2e18 and more arrive here too, so 1e19 passes as a
      // float.
      if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        throw engine::ConversionError(std::to_string(d) + " does not fit a Java float");
      return static_cast<float>(d);
    }
    case Variant::Type::Object:
      // Only an exact JavaRef match is passed on; other objects leave the switch and reach the
      // throw below, as do the types under default.
      if (engine::MatchOf<engine::JavaRef>(v) == engine::Match::Exact)
        return engine::FromVariant<const engine::JavaRef&>(v);
      break;
    default: break;
  }
  throw engine::ConversionError("a " + v.TypeName() + " cannot be passed to Java");
}

// An absent table and an empty one both give an empty list. Order is kept, and a single value that
// cannot be converted throws, so the Java method is not called with part of its arguments.
JavaArgs ToJava(const OptionalArgs& args) {
  JavaArgs out;
  if (args)
    for (const Variant& v : *args) out.push_back(ToJava(v));
  return out;
}

// A null Java reference becomes nil, just as an empty value does, so a script can test the result
// for nil instead of holding a wrapper around nothing.
Variant FromJava(engine::JavaValue value) {
  return std::visit(
      [](auto&& v) -> Variant {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return Variant();
        else if constexpr (std::is_same_v<V, engine::JavaRef>) return v ? engine::ToVariant(std::move(v)) : Variant();
        else return Variant(v);
      },
      std::move(value));
}

// The result type scripts name: "bool", "int", "long", "float", "string" or "object"; none is void.
JavaType TypeNamed(const OptionalType& name) {
  // An absent name and an empty one both mean void. Other names must match exactly, case included:
  // "Int" throws.
  if (!name || name->empty()) return JavaType::Void;
  static const std::pair<const char*, JavaType> names[] = {{"bool", JavaType::Bool},     {"int", JavaType::Int},
                                                           {"long", JavaType::Long},     {"float", JavaType::Float},
                                                           {"string", JavaType::String}, {"object", JavaType::Object}};
  for (auto& [text, type] : names)
    if (*name == text) return type;
  throw std::invalid_argument("\"" + *name + "\" is no Java result type (bool, int, long, float, string, object)");
}

// Runs `call` with the C++ type for `type` and gives its result to the script.
template <class F>
Variant Typed(JavaType type, F call) {
  // R appears in no parameter of the lambda and cannot be deduced, hence the explicit operator()
  // calls. Every case is compiled for each lambda passed in, so a lambda must be valid for void as
  // well, even where void cannot occur at run time.
  switch (type) {
    case JavaType::Void: call.template operator()<void>(); return Variant();
    case JavaType::Bool: return FromJava(call.template operator()<bool>());
    case JavaType::Int: return FromJava(call.template operator()<std::int32_t>());
    case JavaType::Long: return FromJava(call.template operator()<std::int64_t>());
    case JavaType::Float: return FromJava(call.template operator()<float>());
    case JavaType::String: return FromJava(call.template operator()<std::string>());
    case JavaType::Object: return FromJava(call.template operator()<engine::JavaRef>());
  }
  return Variant();
}

// A field has a type: reading one needs it named.
JavaType FieldType(const std::string& name) {
  // The string arrives as a present optional, so here only an empty name can read as void, and it
  // is refused.
  JavaType type = TypeNamed(name);
  if (type == JavaType::Void) throw std::invalid_argument("a Java field is read with its type");
  return type;
}

}  // namespace

void RegisterJavaHelper(engine::ClassRegistry& registry) {
  auto& c = registry.Class<JavaHelper>("JavaHelper", "Holmfast");
  // (className, methodName, args, resultType): args a table or nil, resultType as TypeNamed reads it.
  c.Static("AndroidJavaClassCall", [](const std::string& cls, const std::string& method, const OptionalArgs& args,
                                      const OptionalType& type) {
    return Typed(TypeNamed(type), [&]<class R>() { return JavaHelper::AndroidJavaClassCall<R>(cls, method, ToJava(args)); });
  });
  c.Static("AndroidJavaClassCallStatic", [](const std::string& cls, const std::string& method,
                                            const OptionalArgs& args, const OptionalType& type) {
    return Typed(TypeNamed(type),
                 [&]<class R>() { return JavaHelper::AndroidJavaClassCallStatic<R>(cls, method, ToJava(args)); });
  });
  c.Static("AndroidJavaClassGet", [](const std::string& cls, const std::string& field, const std::string& type) {
    return Typed(FieldType(type), [&]<class R>() {
      if constexpr (std::is_void_v<R>) return;
      else return JavaHelper::AndroidJavaClassGet<R>(cls, field);
    });
  });
  c.Static("AndroidJavaClassGetStatic", [](const std::string& cls, const std::string& field, const std::string& type) {
    return Typed(FieldType(type), [&]<class R>() {
      if constexpr (std::is_void_v<R>) return;
      else return JavaHelper::AndroidJavaClassGetStatic<R>(cls, field);
    });
  });
  c.Static("AndroidJavaObjectCall", [](const std::string& object, const std::string& method, const OptionalArgs& args,
                                       const OptionalType& type) {
    return Typed(TypeNamed(type),
                 [&]<class R>() { return JavaHelper::AndroidJavaObjectCall<R>(object, method, ToJava(args)); });
  });
  c.Static("AndroidJavaObjectCallStatic", [](const std::string& object, const std::string& method,
                                             const OptionalArgs& args, const OptionalType& type) {
    return Typed(TypeNamed(type),
                 [&]<class R>() { return JavaHelper::AndroidJavaObjectCallStatic<R>(object, method, ToJava(args)); });
  });
  c.Static("AndroidJavaObjectGet", [](const std::string& object, const std::string& field, const std::string& type) {
    return Typed(FieldType(type), [&]<class R>() {
      if constexpr (std::is_void_v<R>) return;
      else return JavaHelper::AndroidJavaObjectGet<R>(object, field);
    });
  });
  c.Static("AndroidJavaObjectGetStatic", [](const std::string& object, const std::string& field,
                                            const std::string& type) {
    return Typed(FieldType(type), [&]<class R>() {
      if constexpr (std::is_void_v<R>) return;
      else return JavaHelper::AndroidJavaObjectGetStatic<R>(object, field);
    });
  });
}

}  // namespace Holmfast
