/*
 * Turns script values into C++ values and back through one Converter specialization per kind of
 * type, chosen at compile time. MatchOf runs only Check, so a fit can be judged without
 * converting; FromVariant and detail::Arg run From, which tests the value again and throws on a
 * misfit. Converters of lists, maps, optionals and enums hand the work to the converter of what
 * they hold, so nested types work by recursion. Some results are views or pointers into the
 * Variant they came from and are valid only while its contents live.
 */
#pragma once
// Converter<T>: how a C++ parameter or result type maps to and from a
// Variant, for the plain values host functions take and return (booleans,
// numbers, enums, strings, byte arrays, tables, optionals and functions),
// and the entry points FromVariant, ToVariant and MatchOf. Host objects are
// converted in ObjectConversion.h.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Variant.h"

namespace engine {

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

namespace detail {
std::string NotRegistered(const std::type_info& type);
std::string Mismatch(std::string_view expected, const Variant& got);
std::string NumberText(double d);
std::string ArgumentError(std::size_t index, const char* what);

// One shared nil that lives as long as the program, so ArgAt can return a reference even for an
// argument that was not passed.
inline const Variant& NilValue() {
  static const Variant nil;
  return nil;
}

// Missing arguments are nil.
inline const Variant& ArgAt(std::span<const Variant> args, std::size_t i) { return i < args.size() ? args[i] : NilValue(); }
}  // namespace detail

// Converter<T> for a decayed C++ type T:
//   Check(v)  how well v fits T
//   From(v)   v as T (throws ConversionError)
//   To(x)     x as a Variant
//   Name()    the script's name for T, for messages
// The primary template, in ObjectConversion.h, handles registered host classes.
template <class T, class = void>
struct Converter;

// Base of the converters in this header; it marks their types as plain values rather than host
// objects.
template <class T>
struct NonObject {
  static constexpr bool isObject = false;
};

template <>
struct Converter<Variant> : NonObject<Variant> {
  static std::string Name() { return "any"; }
  static Match Check(const Variant&) { return Match::Exact; }
  // Hands back the same Variant by reference, so a host function taking const Variant& gets the
  // argument without a copy.
  static const Variant& From(const Variant& v) { return v; }
  static Variant To(Variant v) { return v; }
};

template <>
struct Converter<bool> : NonObject<bool> {
  static std::string Name() { return "boolean"; }
  // Lua's truthiness does not apply: nil and 0 are mismatches here, not false or true.
  static Match Check(const Variant& v) { return v.isBool() ? Match::Exact : Match::No; }
  static bool From(const Variant& v) {
    if (!v.isBool()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsBool();
  }
  static Variant To(bool b) { return Variant(b); }
};

// bool counts as integral in C++, so it is excluded to keep numbers from passing as booleans and
// the reverse.
template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : NonObject<T> {
  static std::string Name() { return "number"; }
  static Match Check(const Variant& v) {
    if (v.isInteger()) return Match::Exact;
    if (!v.isNumber()) return Match::No;
    double d = v.AsNumber();
    // A whole number stored as a double fits exactly, as 3.0 does; 2.5 is only Convertible, since
    // From drops its fraction.
    return std::trunc(d) == d ? Match::Exact : Match::Convertible;
  }
  // For example, -2.7 becomes -2 for an int, and 300 becomes 44 for a uint8 (300 - 256).
  static T From(const Variant& v) {
    if (!v.isNumber()) throw ConversionError(detail::Mismatch(Name(), v));
    // Only 64-bit unsigned types can hold values above INT64_MAX, which the signed path at the end
    // would not carry over, so they are handled first.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8) {
      if (v.isUnsigned()) return v.AsUnsigned();
      // The first limit is 2^63, where int64 ends; the second literal rounds to 2^64 as a double,
      // where the cast would become undefined. So 1e19 is cast directly to 10000000000000000000,
      // and 1e20 is held at UINT64_MAX. Smaller doubles take the signed path.
      if (!v.isInteger() && v.AsNumber() >= 9223372036854775808.0)
        return v.AsNumber() >= 18446744073709551615.0 ? UINT64_MAX : static_cast<T>(v.AsNumber());
    }
    // Through int64, so that fractions truncate and out-of-range values wrap
    // as a two's-complement cast does, instead of being undefined.
    return static_cast<T>(v.AsInteger());
  }
  static Variant To(T i) {
    // Above INT64_MAX the signed cast below would give the script a negative number: 2^63 would
    // arrive as -2^63.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
      if (i > static_cast<T>(INT64_MAX)) return Variant::Unsigned(i);
    return Variant(static_cast<std::int64_t>(i));
  }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_floating_point_v<T>>> : NonObject<T> {
  static std::string Name() { return "number"; }
  // Integers are Exact here too, so 3 fits int and double equally well, while 2.5 is Exact only
  // for the floating-point type.
  static Match Check(const Variant& v) { return v.isNumber() ? Match::Exact : Match::No; }
  static T From(const Variant& v) {
    if (!v.isNumber()) throw ConversionError(detail::Mismatch(Name(), v));
    return static_cast<T>(v.AsNumber());
  }
  // Widening keeps the float's own value, so 0.1f reaches the script as about 0.1000000015.
  static Variant To(T d) { return Variant(static_cast<double>(d)); }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_enum_v<T>>> : NonObject<T> {
  using U = std::underlying_type_t<T>;
  static std::string Name() { return "number"; }
  static Match Check(const Variant& v) { return Converter<U>::Check(v); }
  // The underlying type's rules apply, so with an int behind the enum 1.5 gives the value 1. A
  // number that matches no enumerator is passed on as it is.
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
      // Bytes are copied one for one, zero bytes included; no text encoding is checked or changed.
      case Variant::Type::Bytes: return std::string(v.AsBytes()->begin(), v.AsBytes()->end());
      // The unsigned case comes first because values above INT64_MAX do not fit what AsInteger
      // returns.
      case Variant::Type::Integer: return v.isUnsigned() ? std::to_string(v.AsUnsigned()) : std::to_string(v.AsInteger());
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
    // Numbers are refused here, unlike for std::string: their text would have to be made on the
    // spot, and a view has nothing to keep it alive.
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
  // nil is an exact fit because a pointer can be null, so the host can tell it from an empty
  // string. Byte arrays are refused: they do not promise the terminating zero a C string needs.
  static Match Check(const Variant& v) { return v.isString() || v.isNil() ? Match::Exact : Match::No; }
  static const char* From(const Variant& v) {
    if (v.isNil()) return nullptr;
    if (!v.isString()) throw ConversionError(detail::Mismatch(Name(), v));
    // The pointer belongs to the Variant's string and must not be kept beyond it. A host that
    // reads up to the terminator sees "a" for a string holding 'a', a zero byte and 'b'.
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
    // A copy: changes the host makes to it do not reach the script's array. Take a ByteArrayPtr
    // for that.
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
    // nil is exact because it maps to a null pointer, so host code taking this type must expect
    // null.
    if (v.isBytes() || v.isNil()) return Match::Exact;
    return v.isString() ? Match::Convertible : Match::No;
  }
  static ByteArrayPtr From(const Variant& v) {
    if (v.isBytes()) return v.AsBytes();
    if (v.isNil()) return nullptr;
    // A string has no array to share, so a new one is made and writes to it stay on the host's
    // side.
    if (v.isString()) return std::make_shared<ByteArray>(v.AsString().begin(), v.AsString().end());
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  static Variant To(ByteArrayPtr bytes) { return Variant(std::move(bytes)); }
};

template <>
struct Converter<std::span<const std::uint8_t>> : NonObject<std::span<const std::uint8_t>> {
  static std::string Name() { return "byte array"; }
  // Accepts the same kinds of value as ByteArray, but From below views them in place instead of
  // copying.
  static Match Check(const Variant& v) { return Converter<ByteArray>::Check(v); }
  static std::span<const std::uint8_t> From(const Variant& v) {
    if (v.isBytes()) return *v.AsBytes();
    if (v.isString()) return {reinterpret_cast<const std::uint8_t*>(v.AsString().data()), v.AsString().size()};
    if (v.isNil()) return {};
    throw ConversionError(detail::Mismatch(Name(), v));
  }
  // The span does not own its bytes, so they are copied into an array the Variant can keep.
  static Variant To(std::span<const std::uint8_t> bytes) { return Variant::Bytes(ByteArray(bytes.begin(), bytes.end())); }
};

// Vectors of bytes and of Variants are left out because ByteArray and Variant::Array have
// converters of their own.
template <class T>
struct Converter<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t> && !std::is_same_v<T, Variant>>>
    : NonObject<std::vector<T>> {
  static std::string Name() { return "table of " + Converter<T>::Name(); }
  // A table with names only has no items, as it always had.
  static Match Check(const Variant& v) {
    if (v.isNil() || v.isTable()) return Match::Convertible;
    if (!v.isArray()) return Match::No;
    Match m = Match::Exact;
    // The worst item decides for the whole list: for a vector of int, {1, 2} is Exact, {1, 2.5}
    // Convertible and {1, true} No. An empty list stays Exact.
    for (auto& item : v.AsArray()) m = Worst(m, Converter<T>::Check(item));
    return m;
  }
  static std::vector<T> From(const Variant& v) {
    if (v.isNil() || v.isTable()) return {};
    if (!v.isArray()) throw ConversionError(detail::Mismatch(Name(), v));
    std::vector<T> out;
    out.reserve(v.AsArray().size());
    // An item that does not fit throws its own converter's message, which names the item's type
    // and not its position; the partly filled list is discarded.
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

// A map is a Lua table keyed by its keys (names or numbers); an empty table
// is an empty map.
template <class Map>
struct MapConverter : NonObject<Map> {
  using Key = typename Map::key_type;
  using Value = typename Map::mapped_type;
  static std::string Name() { return "table of " + Converter<Key>::Name() + " to " + Converter<Value>::Name(); }
  static Match Check(const Variant& v) {
    if (v.isNil()) return Match::Convertible;
    // An empty table can arrive as an empty array, since nothing in it tells a list from a map. An
    // array with items is refused, even for a map with number keys.
    if (v.isArray()) return v.AsArray().empty() ? Match::Exact : Match::No;
    if (!v.isTable()) return Match::No;
    Match m = Match::Exact;
    // Each entry counts by the worse of its key and its value, and the map by its worst entry.
    for (auto& [key, item] : v.AsTable()) m = Worst(m, Worst(Converter<Key>::Check(key), Converter<Value>::Check(item)));
    return m;
  }
  static Map From(const Variant& v) {
    if (v.isNil() || (v.isArray() && v.AsArray().empty())) return {};
    if (!v.isTable()) throw ConversionError(detail::Mismatch(Name(), v));
    Map out;
    // emplace keeps the first of two keys that convert to the same one: with int keys, 1.2 and 1.7
    // both become 1, and the entry that comes second in the table is dropped.
    for (auto& [key, item] : v.AsTable()) out.emplace(Converter<Key>::From(key), Converter<Value>::From(item));
    return out;
  }
  static Variant To(const Map& items) {
    Variant::Table out;
    out.reserve(items.size());
    // Entries follow the map's iteration order: sorted by key for std::map, unspecified for
    // std::unordered_map.
    for (auto& [key, item] : items) out.emplace_back(Converter<Key>::To(key), Converter<Value>::To(item));
    return Variant(std::move(out));
  }
};
template <class K, class T>
struct Converter<std::map<K, T>> : MapConverter<std::map<K, T>> {};
template <class K, class T>
struct Converter<std::unordered_map<K, T>> : MapConverter<std::unordered_map<K, T>> {};

template <>
struct Converter<Variant::Array> : NonObject<Variant::Array> {
  static std::string Name() { return "table"; }
  static Match Check(const Variant& v) {
    if (v.isArray()) return Match::Exact;
    return v.isNil() || v.isTable() ? Match::Convertible : Match::No;
  }
  static Variant::Array From(const Variant& v) {
    // A table with named keys gives an empty list rather than an error, as in the vector
    // converter, so its entries are not passed on.
    if (v.isNil() || v.isTable()) return {};
    if (!v.isArray()) throw ConversionError(detail::Mismatch(Name(), v));
    return v.AsArray();
  }
  static Variant To(Variant::Array items) { return Variant(std::move(items)); }
};

template <class T>
struct Converter<std::optional<T>> : NonObject<std::optional<T>> {
  static std::string Name() { return Converter<T>::Name() + " or nil"; }
  // nil is settled before T's converter is asked, so it means "no value" even where T would accept
  // it: an optional string becomes nullopt, not an empty string.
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

// Declared ahead of their definitions because the std::function converter below calls them, while
// they in turn use Converter.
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
    // The lambda holds its own reference to the callable, so the host may keep the std::function
    // after the Variant it came from is gone.
    return [callable = v.AsCallable()](A... args) -> R {
      // The extra element keeps the array from having length zero when the function takes no
      // arguments; the span passed to Call leaves it out.
      Variant list[sizeof...(A) + 1] = {ToVariant(std::forward<A>(args))...};
      auto results = callable->Call(std::span<const Variant>(list, sizeof...(A)));
      if constexpr (!std::is_void_v<R>) {
        // A script function that failed answers with no values, so the host gets a default result
        // such as 0, false or an empty string.
        if (results.empty()) return R{};
        // Only the first result is used. One that does not fit R throws ConversionError into the
        // host code that made the call.
        return FromVariant<R>(results.front());
      }
    };
  }
  // A host function handed to a script.
  static Variant To(std::function<R(A...)> f) {
    // An empty function becomes nil, the reverse of From; wrapping it would give the script
    // something that throws when called.
    if (!f) return Variant();
    return Variant(MakeCallable([f = std::move(f)](std::span<const Variant> args) -> std::vector<Variant> {
      // The index sequence pairs each parameter with its position in `args`. With two parameters
      // and one argument, the second is converted from nil; surplus arguments are ignored.
      return [&]<std::size_t... I>(std::index_sequence<I...>) -> std::vector<Variant> {
        if constexpr (std::is_void_v<R>) {
          f(Converter<std::remove_cvref_t<A>>::From(detail::ArgAt(args, I))...);
          return {};
        } else {
          return {ToVariant(f(Converter<std::remove_cvref_t<A>>::From(detail::ArgAt(args, I))...))};
        }
      }(std::index_sequence_for<A...>{});
    }));
  }
};

template <class T>
T FromVariant(const Variant& v) {
  using D = std::remove_cvref_t<T>;
  // A reference type gets what From returns without a copy, as const Variant& does, so the source
  // must outlive it. Other types get a value of their own.
  if constexpr (std::is_lvalue_reference_v<T>)
    return Converter<D>::From(v);
  else
    return D(Converter<D>::From(v));
}

template <class T>
Variant ToVariant(T&& value) {
  using D = std::remove_cvref_t<T>;
  // A literal such as "abc" arrives as an array of four chars, for which there is no converter
  // here; the view takes the three before the terminator.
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

namespace detail {
// One argument, converted; a failure names the argument.
template <class P>
decltype(auto) Arg(std::span<const Variant> args, std::size_t index) {
  try {
    // decltype(auto) keeps a reference that From returns, so a const Variant& parameter refers to
    // the caller's argument or to the shared nil.
    return Converter<std::remove_cvref_t<P>>::From(ArgAt(args, index));
  } catch (const DestroyedError& e) {
    // DestroyedError derives from ConversionError, so it has to be caught first; otherwise it
    // would be rethrown as the base type and callers could no longer tell it apart.
    throw DestroyedError(ArgumentError(index, e.what()));
  } catch (const ConversionError& e) {
    throw ConversionError(ArgumentError(index, e.what()));
  }
}
}  // namespace detail

}  // namespace engine
