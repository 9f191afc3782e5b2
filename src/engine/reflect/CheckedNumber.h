#pragma once
// Numbers read from files, checked against the C++ type that holds them. A
// number that does not fit (1e92 for an int, 5.5e55 for a float, -1 for an
// unsigned) makes the reader refuse its file: a cast would be undefined or
// give an infinity that no writer can write back. Scripts' numbers are not
// checked here; they convert as casts do (ArgumentConversion.h).
//
//   CheckedNumber<T>(x)   x as T, or nothing
//   OutOfRange<T>(text)   the refusal of a number T cannot hold
//   JsonNumber<T>(j)      a JSON value as T, or NumberError saying why
//   RangeFault<T>(v)      why the numbers in a Variant do not fit T, or ""
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/reflect/Variant.h"

namespace engine {

// A JSON number that does not fit its type, or a JSON value that is no number.
class NumberError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
concept CheckedArithmetic = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

// What a fraction given for an integer type does: files that hold whole
// numbers refuse it; content fields truncate it as a script's value would.
enum class Fraction { Refused, Truncated };

template <CheckedArithmetic T>
std::optional<T> CheckedNumber(double d, Fraction fraction = Fraction::Refused) {
  if (!std::isfinite(d)) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    // Below 2^128 - 2^103, half way from FLT_MAX to the next power of two,
    // the cast rounds to a finite float (FLT_MAX written shortest,
    // 3.4028235e38, lies past FLT_MAX itself).
    if constexpr (std::is_same_v<T, float>)
      if (std::fabs(d) >= 0x1.ffffffp+127) return std::nullopt;
    return static_cast<T>(d);
  } else {
    const double whole = std::trunc(d);
    if (whole != d && fraction == Fraction::Refused) return std::nullopt;
    // [min, max + 1): both ends are exact doubles (0 or powers of two).
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = 2.0 * static_cast<double>(std::numeric_limits<T>::max() / 2 + 1);
    if (whole < low || whole >= high) return std::nullopt;
    return static_cast<T>(whole);
  }
}

template <CheckedArithmetic T, class I>
  requires std::is_same_v<I, std::int64_t> || std::is_same_v<I, std::uint64_t>
std::optional<T> CheckedNumber(I i) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(i);  // every 64-bit integer is within a float's range
  } else {
    if (!std::in_range<T>(i)) return std::nullopt;
    return static_cast<T>(i);
  }
}

// "int32", "uint8", "float", "double": the type a refusal names.
template <CheckedArithmetic T>
std::string NumberTypeName() {
  if constexpr (std::is_floating_point_v<T>) return sizeof(T) == sizeof(float) ? "float" : "double";
  else return (std::is_signed_v<T> ? "int" : "uint") + std::to_string(8 * sizeof(T));
}

// The shortest text that reads back as `d` ("5.5e+55"), for refusals.
inline std::string ShortestText(double d) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
  return std::string(buffer, end);
}
// The refusal of a number (as written) that T cannot hold.
template <CheckedArithmetic T>
std::string OutOfRange(const std::string& number) {
  return number + " is out of range for " + NumberTypeName<T>();
}

// A JSON number (of any nlohmann flavour) as T, exactly as written.
template <CheckedArithmetic T, class Json>
T JsonNumber(const Json& j) {
  std::optional<T> out;
  std::string text;
  if (j.is_number_unsigned()) {
    const auto u = j.template get<std::uint64_t>();
    out = CheckedNumber<T>(u);
    text = std::to_string(u);
  } else if (j.is_number_integer()) {
    const auto i = j.template get<std::int64_t>();
    out = CheckedNumber<T>(i);
    text = std::to_string(i);
  } else if (j.is_number_float()) {
    const double d = j.template get<double>();
    out = CheckedNumber<T>(d);
    if (!out && std::is_integral_v<T> && std::isfinite(d) && std::trunc(d) != d)
      throw NumberError(ShortestText(d) + " is not a whole number");
    text = ShortestText(d);
  } else {
    throw NumberError("a number expected");
  }
  if (!out) throw NumberError(OutOfRange<T>(text));
  return *out;
}

namespace detail {
template <class T>
struct RangeOf {
  static std::string Fault(const Variant&) { return {}; }  // no number inside
};
template <CheckedArithmetic T>
struct RangeOf<T> {
  static std::string Fault(const Variant& v) {
    if (!v.isNumber()) return {};  // the conversion judges other values
    if (v.isUnsigned()) return CheckedNumber<T>(v.AsUnsigned()) ? "" : OutOfRange<T>(std::to_string(v.AsUnsigned()));
    if (v.isInteger()) return CheckedNumber<T>(v.AsInteger()) ? "" : OutOfRange<T>(std::to_string(v.AsInteger()));
    return CheckedNumber<T>(v.AsNumber(), Fraction::Truncated) ? "" : OutOfRange<T>(ShortestText(v.AsNumber()));
  }
};
template <class T>
  requires std::is_enum_v<T>
struct RangeOf<T> : RangeOf<std::underlying_type_t<T>> {};
template <class T>
struct RangeOf<std::optional<T>> : RangeOf<T> {};
template <class T>
  requires(!std::is_same_v<T, std::uint8_t>)  // byte arrays hold bytes, not numbers
struct RangeOf<std::vector<T>> {
  static std::string Fault(const Variant& v) {
    const auto& items = v.AsArray();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (std::string fault = RangeOf<T>::Fault(items[i]); !fault.empty())
        return "[" + std::to_string(i) + "]: " + fault;
    return {};
  }
};
}  // namespace detail

// Why a value from a file does not fit what a T holds (a number, or one in a
// list, out of T's range), or empty when it does or holds no number.
template <class T>
std::string RangeFault(const Variant& value) {
  return detail::RangeOf<std::remove_cvref_t<T>>::Fault(value);
}

}  // namespace engine
