#pragma once
// Integers of 1, 2, 4 or 8 bytes, signed or unsigned, read from and written
// to bytes in a fixed order at any address. The wire and file formats
// (frames, message bodies, archives, bundles, LZMA headers, sound files) are
// little-endian, with a few big-endian fields. memcpy keeps unaligned access
// legal, and compilers turn each call into one load or store, with a byte
// swap only when the machine's order is the other one: these sit on the
// frame parser's and the byte buffer's paths.
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace engine {

namespace byte_order_detail {

template <std::unsigned_integral U>
constexpr U Swapped(U v) {
  if constexpr (sizeof(U) == 1) return v;
  else if constexpr (sizeof(U) == 2) return __builtin_bswap16(v);
  else if constexpr (sizeof(U) == 4) return __builtin_bswap32(v);
  else return __builtin_bswap64(v);
}

template <std::integral T, std::endian order>
inline T Load(const std::uint8_t* p) {
  using U = std::make_unsigned_t<T>;
  U u;
  std::memcpy(&u, p, sizeof u);
  if constexpr (std::endian::native != order) u = Swapped(u);
  return static_cast<T>(u);
}

template <std::endian order, std::integral T>
inline void Store(std::uint8_t* p, T value) {
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(value);
  if constexpr (std::endian::native != order) u = Swapped(u);
  std::memcpy(p, &u, sizeof u);
}

}  // namespace byte_order_detail

// The sizeof(T) bytes at p, least significant first.
template <std::integral T>
inline T LoadLittle(const std::uint8_t* p) {
  return byte_order_detail::Load<T, std::endian::little>(p);
}

// The sizeof(T) bytes at p, most significant first.
template <std::integral T>
inline T LoadBig(const std::uint8_t* p) {
  return byte_order_detail::Load<T, std::endian::big>(p);
}

// Writes sizeof(T) bytes at p, least significant first.
template <std::integral T>
inline void StoreLittle(std::uint8_t* p, T value) {
  byte_order_detail::Store<std::endian::little>(p, value);
}

// Writes sizeof(T) bytes at p, most significant first.
template <std::integral T>
inline void StoreBig(std::uint8_t* p, T value) {
  byte_order_detail::Store<std::endian::big>(p, value);
}

// Appends sizeof(T) bytes, least significant first.
template <std::integral T>
inline void AppendLittle(std::vector<std::uint8_t>& out, T value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  StoreLittle(out.data() + at, value);
}

}  // namespace engine
