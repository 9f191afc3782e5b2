#include "net/ByteBuffer.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "engine/core/ByteOrder.h"
#include "engine/core/Utf8.h"

namespace Holmfast {
namespace {

constexpr size_t kMaxStringBytes = std::numeric_limits<uint16_t>::max();

std::string Op(const char* op) { return std::string("ByteBuffer.") + op; }

// Space, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

ByteBuffer::ByteBuffer()
    : stream(MemoryStream{std::make_shared<ByteArray>(), 0}), writer(true) {}

// A given array is shared, not copied, and opens for reading at position 0; a null one yields an
// empty writer instead. data_ is not set in either case, so createReader needs SetData first.
ByteBuffer::ByteBuffer(std::shared_ptr<ByteArray> data) {
  if (!data) {
    stream.emplace(MemoryStream{std::make_shared<ByteArray>(), 0});
    writer = true;
    return;
  }
  stream.emplace(MemoryStream{std::move(data), 0});
  reader = true;
}

ByteBuffer::ByteBuffer(int32_t size) : ByteBuffer(ByteArray(), size) {}

ByteBuffer::ByteBuffer(ByteArray body, int32_t size) {
  if (size < 0) throw ByteBufferError("ByteBuffer: negative capacity " + std::to_string(size));
  const size_t bodySize = body.size();
  data_ = std::make_shared<ByteArray>(std::move(body));
  // A size below the body's length does not truncate it. With a 3-byte body and size 8, reads see
  // 8 bytes, the last 5 zero, though the array stays at 3 until Widen runs.
  if (static_cast<size_t>(size) > bodySize) paddedSize_ = static_cast<size_t>(size);
}

// ---- writing ----

void ByteBuffer::Append(const void* bytes, size_t count, const char* op) {
  if (!writer || !stream) throw ByteBufferError(Op(op) + ": the buffer has no writer");
  const auto* p = static_cast<const uint8_t*>(bytes);
  stream->bytes->insert(stream->bytes->end(), p, p + count);
}

template <typename T>
void ByteBuffer::WriteLittle(T v, const char* op) {
  uint8_t bytes[sizeof(T)];
  engine::StoreLittle(bytes, v);
  Append(bytes, sizeof(T), op);
}

void ByteBuffer::WriteByte(uint8_t v) { Append(&v, 1, "WriteByte"); }
void ByteBuffer::WriteShort(int16_t v) { WriteLittle(v, "WriteShort"); }
void ByteBuffer::WriteUShort(uint16_t v) { WriteLittle(v, "WriteUShort"); }
void ByteBuffer::WriteInt(int32_t v) { WriteLittle(v, "WriteInt"); }
void ByteBuffer::WriteUInt(uint32_t v) { WriteLittle(v, "WriteUInt"); }
void ByteBuffer::WriteLInt(int64_t v) { WriteLittle(v, "WriteLInt"); }
void ByteBuffer::WriteLong(int64_t v) { WriteLittle(v, "WriteLong"); }
void ByteBuffer::WriteULInt(uint64_t v) { WriteLittle(v, "WriteULInt"); }
void ByteBuffer::WriteFloat(float v) { WriteLittle(std::bit_cast<uint32_t>(v), "WriteFloat"); }

void ByteBuffer::WriteDouble(double v) {
  // Big-endian on purpose: the peers read doubles this way.
  uint8_t bytes[8];
  engine::StoreBig(bytes, std::bit_cast<uint64_t>(v));
  Append(bytes, 8, "WriteDouble");
}

void ByteBuffer::WriteString(std::string_view v) {
  if (!writer || !stream) throw ByteBufferError(Op("WriteString") + ": the buffer has no writer");
  const std::string bytes = engine::utf8::Sanitized(v);
  // The count field has 16 bits; a longer string would desynchronise the
  // peer, so refuse it rather than write a truncated count.
  if (bytes.size() > kMaxStringBytes) {
    throw ByteBufferError(Op("WriteString") + ": " + std::to_string(bytes.size()) +
                          " UTF-8 bytes exceed the 65535 a string can hold");
  }
  WriteLittle(static_cast<uint16_t>(bytes.size()), "WriteString");
  Append(bytes.data(), bytes.size(), "WriteString");
}

// Writes no count. ReadBytes expects an int32 count in front, so data meant for it needs a
// WriteInt of its size first.
void ByteBuffer::WriteBytes(std::span<const uint8_t> v) { Append(v.data(), v.size(), "WriteBytes"); }

void ByteBuffer::WriteBuffer(std::string_view strBuffer) { Append(strBuffer.data(), strBuffer.size(), "WriteBuffer"); }

void ByteBuffer::WriteGUID(std::string_view buff) {
  // Input of any other length is replaced by the 16-byte fallback, which keeps the field's width
  // fixed for ReadGUID. The view stays valid because InvalidGuid returns a static string.
  const std::string_view guid = buff.size() == 16 ? buff : std::string_view(InvalidGuid());
  Append(guid.data(), guid.size(), "WriteGUID");
}

void ByteBuffer::WriteUUID(std::optional<std::string_view> v) {
  if (!writer || !stream) throw ByteBufferError(Op("WriteUUID") + ": the buffer has no writer");
  // A missing value is written as zero, whereas an empty or blank string throws. Surrounding space
  // and one leading plus are dropped, so " +007" reads back through ReadUUID as "7".
  uint64_t value = 0;
  if (v) {
    std::string_view s = *v;
    const auto bad = [&] {
      return ByteBufferError(Op("WriteUUID") + ": not an unsigned 64-bit decimal: \"" + std::string(*v) + "\"");
    };
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) throw bad();
    for (char c : s) {
      if (c < '0' || c > '9') throw bad();
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      // Tests for overflow before multiplying. At 1844674407370955161 a next digit of 5 is
      // accepted and gives the largest 64-bit value; with 6 the bound drops to 1844674407370955160
      // and the input is refused.
      if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) throw bad();
      value = value * 10 + digit;
    }
  }
  WriteLittle(value, "WriteUUID");
}

// ---- reading ----

ByteBuffer::MemoryStream& ByteBuffer::ReaderStream(const char* op) {
  if (!reader || !stream) throw ByteBufferError(Op(op) + ": the buffer has no reader");
  return *stream;
}

// Returns what is left when count is too large, and advances by that much. The span points into
// the shared array, so it must be copied before anything resizes that array.
std::span<const uint8_t> ByteBuffer::TakeUpTo(size_t count, const char* op) {
  MemoryStream& s = ReaderStream(op);
  // Padding is added only when a read crosses the real end. With 3 bytes padded to 8, reading 2
  // changes nothing; reading 4 more needs 6, so the array grows to 8.
  if (s.paddedSize > 0 && s.position + count > s.bytes->size()) Widen(s.bytes, s.paddedSize);
  const ByteArray& bytes = *s.bytes;
  // The shared array may have shrunk under the reader; read nothing then.
  const size_t left = s.position < bytes.size() ? bytes.size() - s.position : 0;
  const size_t n = std::min(count, left);
  std::span<const uint8_t> out(bytes.data() + std::min(s.position, bytes.size()), n);
  s.position += n;
  return out;
}

std::span<const uint8_t> ByteBuffer::Take(size_t count, const char* op) {
  MemoryStream& s = ReaderStream(op);
  // Pending padding counts as available without being allocated, so a read that fails neither
  // grows the array nor moves the position. Once the check passes, TakeUpTo returns exactly count
  // bytes.
  const size_t size = std::max(s.bytes->size(), s.paddedSize);
  const size_t left = s.position < size ? size - s.position : 0;
  if (left < count) {
    throw ByteBufferError(Op(op) + ": read past the end of the data (needs " + std::to_string(count) + " bytes, " +
                          std::to_string(left) + " left)");
  }
  return TakeUpTo(count, op);
}

template <typename T>
T ByteBuffer::ReadLittle(const char* op) {
  return engine::LoadLittle<T>(Take(sizeof(T), op).data());
}

int32_t ByteBuffer::ReadCount(const char* op) {
  const int32_t n = ReadLittle<int32_t>(op);
  // A negative count would turn into a huge size_t in the callers. The four count bytes are
  // already consumed when this throws.
  if (n < 0) throw ByteBufferError(Op(op) + ": negative byte count " + std::to_string(n));
  return n;
}

uint8_t ByteBuffer::ReadByte() { return Take(1, "ReadByte")[0]; }
int16_t ByteBuffer::ReadShort() { return ReadLittle<int16_t>("ReadShort"); }
uint16_t ByteBuffer::ReadUShort() { return ReadLittle<uint16_t>("ReadUShort"); }
int32_t ByteBuffer::ReadInt() { return ReadLittle<int32_t>("ReadInt"); }
uint32_t ByteBuffer::ReadUInt() { return ReadLittle<uint32_t>("ReadUInt"); }
int64_t ByteBuffer::ReadLInt() { return ReadLittle<int64_t>("ReadLInt"); }
int64_t ByteBuffer::ReadLong() { return ReadLittle<int64_t>("ReadLong"); }
uint64_t ByteBuffer::ReadULInt() { return ReadLittle<uint64_t>("ReadULInt"); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(ReadLittle<uint32_t>("ReadFloat")); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(ReadLittle<uint64_t>("ReadDouble")); }

std::string ByteBuffer::ReadString() {
  const uint16_t n = ReadLittle<uint16_t>("ReadString");
  const auto bytes = TakeUpTo(n, "ReadString");
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return engine::utf8::Sanitized(raw);
}

ByteArray ByteBuffer::ReadBytes() {
  const int32_t n = ReadCount("ReadBytes");
  // Clamped to the data left, so an oversized count does not cause an allocation of that size.
  const auto bytes = TakeUpTo(static_cast<size_t>(n), "ReadBytes");
  return ByteArray(bytes.begin(), bytes.end());
}

std::string ByteBuffer::ReadBuffer() {
  const int32_t n = ReadCount("ReadBuffer");
  const auto bytes = TakeUpTo(static_cast<size_t>(n), "ReadBuffer");
  return std::string(bytes.begin(), bytes.end());
}

std::string ByteBuffer::ReadBuffer(int32_t len) {
  if (!reader || !stream) throw ByteBufferError(Op("ReadBuffer") + ": the buffer has no reader");
  if (len < 0) throw ByteBufferError(Op("ReadBuffer") + ": negative byte count " + std::to_string(len));
  const auto bytes = TakeUpTo(static_cast<size_t>(len), "ReadBuffer");
  return std::string(bytes.begin(), bytes.end());
}

// Takes exactly the raw bytes with no count in front, and returns fewer than 16 near the end of
// the data.
std::string ByteBuffer::ReadGUID() { return ReadBuffer(16); }

std::string ByteBuffer::ReadUUID() { return std::to_string(ReadLittle<uint64_t>("ReadUUID")); }

// ---- stream management ----

ByteArray ByteBuffer::ToBytes() {
  const auto bytes = Written();
  return ByteArray(bytes.begin(), bytes.end());
}

// A view of the live array, which a later write may reallocate; ToBytes returns a copy for longer
// use. Either must be called before Close, which removes the writer.
std::span<const uint8_t> ByteBuffer::Written() const {
  // Named after ToBytes, which scripts know.
  if (!writer || !stream) throw ByteBufferError(Op("ToBytes") + ": the buffer has no writer");
  return *stream->bytes;
}

void ByteBuffer::Flush() {
  // Writes go straight to memory; there is nothing to push, only the check.
  if (!writer || !stream) throw ByteBufferError(Op("Flush") + ": the buffer has no writer");
}

void ByteBuffer::createReader() {
  // Closing first discards any open stream, even if the check below then throws. Calling this
  // again starts over at position 0 on the same array.
  Close();
  if (!data_) throw ByteBufferError(Op("createReader") + ": the buffer has no data array");
  stream.emplace(MemoryStream{data_, 0, paddedSize_});
  reader = true;
}

void ByteBuffer::Close() {
  writer = false;
  reader = false;
  stream.reset();
}

const std::shared_ptr<ByteArray>& ByteBuffer::Data() {
  // Whoever holds the array may index any of its bytes.
  if (paddedSize_ > 0) Widen(data_, paddedSize_);
  return data_;
}

void ByteBuffer::SetData(std::shared_ptr<ByteArray> data) {
  // An open stream keeps the old array and its own pending padding; the new array is read only
  // after createReader. The padding noted here belonged to the old array, so it is cleared.
  data_ = std::move(data);
  paddedSize_ = 0;
}

void ByteBuffer::Widen(const std::shared_ptr<ByteArray>& bytes, size_t size) {
  if (bytes->size() < size) bytes->resize(size);  // value-initialised: zeros
  // Widened once: an array shortened afterwards (scripts hold it) stays short.
  if (bytes == data_) paddedSize_ = 0;
  if (stream && stream->bytes == bytes) stream->paddedSize = 0;
}

const std::string& ByteBuffer::InvalidGuid() {
  static const std::string guid(16, '\0');
  return guid;
}

}  // namespace Holmfast
