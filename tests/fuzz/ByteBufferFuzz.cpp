// The ByteBuffer readers over a received body: a capacity-mode buffer gets
// the fuzz bytes as its data array and createReader(), as a dispatched
// message does, then a fuzz-chosen sequence of reads. Each read must give
// the little-endian value at its position, or throw ByteBufferError exactly
// when the data is too short (the sequence then ends, as a script's would);
// variable-length parts take what is left; strings come out as valid UTF-8.
//
// Input: one byte N, N operation bytes (ReadBuffer(len) takes four more as
// its length, the shrinking step two), then the data.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "net/ByteBuffer.h"

namespace {

using Holmfast::ByteArray;
using Holmfast::ByteBuffer;
using Holmfast::ByteBufferError;

// The operation bytes, taken from the front; missing bytes read as zero.
struct Ops {
  const std::uint8_t* at;
  std::size_t left;

  std::uint8_t Byte() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  template <class T>
  T Take() {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return static_cast<T>(v);
  }
};

// Where the reader should be, kept beside it.
struct Model {
  std::shared_ptr<ByteArray> data;
  std::size_t position = 0;

  std::size_t Left() const { return position < data->size() ? data->size() - position : 0; }
  std::uint64_t Little(std::size_t n) const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>((*data)[position + i]) << (8 * i);
    return v;
  }
  std::string Up(std::size_t n) const {
    const std::size_t take = std::min(n, Left());
    return std::string(data->begin() + static_cast<std::ptrdiff_t>(position),
                       data->begin() + static_cast<std::ptrdiff_t>(position + take));
  }
};

// A fixed-width read (its value as unsigned bits): the little-endian value
// at the position, or an error exactly when too few bytes are left.
template <class Read>
bool Fixed(Model& m, std::size_t width, Read&& read) {
  if (m.Left() < width) {
    try {
      read();
    } catch (const ByteBufferError&) {
      return false;
    }
    fuzz::Check(false, "a read past the end throws ByteBufferError");
  }
  fuzz::Check(static_cast<std::uint64_t>(read()) == m.Little(width), "a fixed-width read gives the value at its place");
  m.position += width;
  return true;
}

// Well-formed UTF-8 as Unicode defines it (table 3-7): no overlong forms,
// no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto c = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned lead = c(i);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    unsigned lo = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned hi = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t k = 1; k < n; ++k) {
      if (c(i + k) < lo || c(i + k) > hi) return false;
      lo = 0x80;
      hi = 0xBF;
    }
    i += n;
  }
  return true;
}

// A counted part (ReadBytes, ReadBuffer): i32 count, then up to that many bytes.
template <class Read>
bool Counted(Model& m, Read&& read) {
  if (m.Left() < 4 || static_cast<std::int32_t>(m.Little(4)) < 0) {
    try {
      read();
    } catch (const ByteBufferError&) {
      return false;
    }
    fuzz::Check(false, "a short or negative count throws ByteBufferError");
  }
  const auto count = static_cast<std::size_t>(m.Little(4));
  m.position += 4;
  const std::string expected = m.Up(count);
  fuzz::Check(read() == expected, "a counted part is the bytes that follow, up to its count");
  m.position += expected.size();
  return true;
}

// One read; false when it threw (the sequence ends).
bool Step(ByteBuffer& b, Model& m, std::uint8_t op, Ops& input) {
  using U16 = std::uint16_t;
  using U32 = std::uint32_t;
  using U64 = std::uint64_t;
  switch (op % 19) {
    case 0: return Fixed(m, 1, [&] { return b.ReadByte(); });
    case 1: return Fixed(m, 2, [&] { return static_cast<U16>(b.ReadShort()); });
    case 2: return Fixed(m, 2, [&] { return b.ReadUShort(); });
    case 3: return Fixed(m, 4, [&] { return static_cast<U32>(b.ReadInt()); });
    case 4: return Fixed(m, 4, [&] { return b.ReadUInt(); });
    case 5: return Fixed(m, 8, [&] { return static_cast<U64>(b.ReadLInt()); });
    case 6: return Fixed(m, 8, [&] { return static_cast<U64>(b.ReadLong()); });
    case 7: return Fixed(m, 8, [&] { return b.ReadULInt(); });
    case 8: return Fixed(m, 4, [&] { return std::bit_cast<U32>(b.ReadFloat()); });
    case 9: return Fixed(m, 8, [&] { return std::bit_cast<U64>(b.ReadDouble()); });
    case 10: return Fixed(m, 8, [&] { return std::stoull(b.ReadUUID()); });
    case 11: {
      // The count is a fixed-width read; the string's bytes follow it.
      std::string text;
      U64 count = 0;
      const bool read = Fixed(m, 2, [&] {
        text = b.ReadString();
        return count = m.Left() >= 2 ? m.Little(2) : 0;
      });
      if (!read) return false;
      const std::string raw = m.Up(count);
      m.position += raw.size();
      fuzz::Check(IsValidUtf8(text), "ReadString gives valid UTF-8");
      fuzz::Check(!IsValidUtf8(raw) || text == raw, "ReadString keeps valid UTF-8 as it is");
      return true;
    }
    case 12:
      return Counted(m, [&] {
        ByteArray bytes = b.ReadBytes();
        return std::string(bytes.begin(), bytes.end());
      });
    case 13: return Counted(m, [&] { return b.ReadBuffer(); });
    case 14: {
      const std::int32_t length = input.Take<std::int32_t>();
      if (length < 0) {
        try {
          b.ReadBuffer(length);
        } catch (const ByteBufferError&) {
          return false;
        }
        fuzz::Check(false, "a negative length throws ByteBufferError");
      }
      const std::string expected = m.Up(static_cast<std::size_t>(length));
      fuzz::Check(b.ReadBuffer(length) == expected, "ReadBuffer(len) takes up to len bytes");
      m.position += expected.size();
      return true;
    }
    case 15: {
      const std::string expected = m.Up(16);
      fuzz::Check(b.ReadGUID() == expected, "ReadGUID takes up to 16 bytes");
      m.position += expected.size();
      return true;
    }
    case 16:
      // The script may replace or shrink the shared array under the reader.
      m.data->resize(std::min<std::size_t>(m.data->size(), input.Take<std::uint16_t>()));
      return true;
    case 17:
      try {
        b.WriteInt(1);
      } catch (const ByteBufferError&) {
        return true;
      }
      fuzz::Check(false, "a reader does not write");
      return false;
    default:
      try {
        b.ToBytes();
      } catch (const ByteBufferError&) {
        return true;
      }
      fuzz::Check(false, "a reader has no written bytes");
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min<std::size_t>(data[0], size - 1);
  Ops ops{data + 1, count};
  auto bytes = std::make_shared<ByteArray>(data + 1 + count, data + size);

  ByteBuffer buffer(0);
  buffer.SetData(bytes);
  buffer.createReader();
  Model model{bytes};
  while (ops.left > 0)
    if (!Step(buffer, model, ops.Byte(), ops)) break;
  return 0;
}
