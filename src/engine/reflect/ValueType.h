#pragma once
// IsValueType<T>: marks a small plain struct (a vector, a colour, a
// rotation) that crosses to scripts as a copy carried inside the Variant,
// never as a shared host object, so that passing one allocates nothing.
// A value type is trivially copyable, at most Variant's inline size, and
// its registered fields are floats or other value types.
#include <type_traits>

namespace engine {

template <class T>
struct IsValueType : std::false_type {};

template <class T>
inline constexpr bool kIsValueType = IsValueType<T>::value;

}  // namespace engine
