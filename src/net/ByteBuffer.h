#pragma once
// The binary writer and reader of message bodies, as scripts see it
// (Holmfast.ByteBuffer). It fixes the wire encoding of every field type; the
// body layout itself is chosen field by field by the scripts.
//
// Three modes, fixed by the constructor:
//   ByteBuffer()          writer: appends to a fresh stream.
//   ByteBuffer(data)      reader over `data` itself (shared, not copied);
//                         a null array gives a writer instead.
//   ByteBuffer(size)      capacity: m_data holds `size` zero bytes and nothing
//                         can be read or written until createReader().
//   ByteBuffer(body, size) capacity as above, `body` at the start (a
//                         received message).
//
// In capacity mode the zeros after the body are made only when something
// reaches them: Data(), or a read past the body. A queued message costs its
// body, not its capacity.
//
// Every multi-byte field is little-endian, with two deliberate asymmetries
// that peers rely on:
//   - WriteDouble writes big-endian, ReadDouble reads little-endian;
//   - WriteBytes/WriteBuffer write no count, ReadBytes/ReadBuffer() read a
//     signed 32-bit count first.
//
// Errors (no writer, no reader, a fixed-width read past the end, a negative
// count, bad UUID text, an over-long string) throw ByteBufferError, which the
// script binding turns into a Lua error. Variable-length byte parts that run
// past the end return what is left instead.
//
// One thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Holmfast {

using ByteArray = std::vector<uint8_t>;

class ByteBufferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteBuffer {
 public:
  ByteBuffer();
  explicit ByteBuffer(std::shared_ptr<ByteArray> data);
  // Throw ByteBufferError for a negative size.
  explicit ByteBuffer(int32_t size);
  ByteBuffer(ByteArray body, int32_t size);

  ByteBuffer(ByteBuffer&&) noexcept = default;
  ByteBuffer& operator=(ByteBuffer&&) noexcept = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  void WriteByte(uint8_t v);
  void WriteShort(int16_t v);
  void WriteUShort(uint16_t v);
  void WriteInt(int32_t v);
  void WriteUInt(uint32_t v);
  void WriteLInt(int64_t v);
  void WriteLong(int64_t v);  // same encoding as WriteLInt
  void WriteULInt(uint64_t v);
  void WriteFloat(float v);
  void WriteDouble(double v);  // big-endian, see above
  // u16 byte count, then the UTF-8 bytes. Invalid UTF-8 is replaced by U+FFFD
  // first; more than 65,535 bytes after that throws and writes nothing.
  void WriteString(std::string_view v);
  void WriteBytes(std::span<const uint8_t> v);  // no count
  void WriteBuffer(std::string_view strBuffer);  // byte string, no count
  // 16 bytes as they are; anything but exactly 16 bytes writes InvalidGuid.
  void WriteGUID(std::string_view buff);
  // Unsigned 64-bit from decimal text; no value (nil) writes 0.
  void WriteUUID(std::optional<std::string_view> v);

  uint8_t ReadByte();
  int16_t ReadShort();
  uint16_t ReadUShort();
  int32_t ReadInt();
  uint32_t ReadUInt();
  int64_t ReadLInt();
  int64_t ReadLong();
  uint64_t ReadULInt();
  float ReadFloat();
  double ReadDouble();  // little-endian, see above
  // u16 count, then up to that many bytes decoded as UTF-8 (malformed
  // sequences become U+FFFD).
  std::string ReadString();
  ByteArray ReadBytes();       // i32 count, then up to that many bytes
  std::string ReadBuffer();    // i32 count, then up to that many bytes
  std::string ReadBuffer(int32_t len);  // up to len bytes, no count
  std::string ReadGUID();      // ReadBuffer(16)
  std::string ReadUUID();      // unsigned 64-bit as decimal text

  // Writer mode: a copy of every byte written so far.
  ByteArray ToBytes();
  // The same bytes without the copy, valid until the next write or Close.
  std::span<const uint8_t> Written() const;
  void Flush();
  // Drops any reader, writer and stream, then reads m_data from position 0.
  void createReader();
  // Drops writer, reader and stream; m_data stays.
  void Close();

  // 16 zero bytes, made once.
  static const std::string& InvalidGuid();

  // The script-visible data array "m_data" (capacity mode), all `size` bytes
  // of it; replaceable before createReader().
  const std::shared_ptr<ByteArray>& Data();
  void SetData(std::shared_ptr<ByteArray> data);

 private:
  struct MemoryStream {
    std::shared_ptr<ByteArray> bytes;
    size_t position = 0;  // read position; writes always append
    size_t paddedSize = 0;  // `bytes` reads as this many, zeros after its end
  };

  // Makes `bytes` `size` long, zeros at the end, and forgets its padding.
  void Widen(const std::shared_ptr<ByteArray>& bytes, size_t size);

  void Append(const void* bytes, size_t count, const char* op);
  template <typename T>
  void WriteLittle(T v, const char* op);
  // Exactly `count` bytes or ByteBufferError.
  std::span<const uint8_t> Take(size_t count, const char* op);
  // Up to `count` bytes, fewer when the data ends first.
  std::span<const uint8_t> TakeUpTo(size_t count, const char* op);
  template <typename T>
  T ReadLittle(const char* op);
  int32_t ReadCount(const char* op);
  MemoryStream& ReaderStream(const char* op);

  std::shared_ptr<ByteArray> data_;
  size_t paddedSize_ = 0;  // data_ reads as this many bytes until widened
  std::optional<MemoryStream> stream;
  bool writer = false;
  bool reader = false;
};

}  // namespace Holmfast
