#include "net/Frame.h"

#include <fmt/format.h>

#include <cstring>
#include <stdexcept>

#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"
#include "net/KvStreamBuffer.h"

namespace Holmfast::Frame {

void WriteHeader(std::span<std::uint8_t, kHeaderSize> out, std::uint16_t length, std::uint16_t id) {
  engine::StoreLittle(out.data(), kMark);
  engine::StoreLittle(out.data() + 2, length);
  engine::StoreLittle(out.data() + 4, id);
}

std::vector<std::uint8_t> Make(std::uint16_t id, std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> frame;
  Make(id, body, frame);
  return frame;
}

void Make(std::uint16_t id, std::span<const std::uint8_t> body, std::vector<std::uint8_t>& frame) {
  if (body.size() > static_cast<std::size_t>(kMaxBody))
    throw std::length_error(fmt::format("a body of {0} bytes does not fit one frame", body.size()));
  // Fits 16 bits thanks to the check above: 65529 + 6 = 65535.
  const auto length = static_cast<std::uint16_t>(body.size() + kHeaderSize);
  frame.resize(length);
  WriteHeader(std::span(frame).first<kHeaderSize>(), length, id);
  // An empty span may hold a null pointer, which memcpy must not get even for zero bytes.
  if (!body.empty()) std::memcpy(frame.data() + kHeaderSize, body.data(), body.size());
  // Exactly the body; the keystream starts at its first byte.
  Chlxor::Encode(frame, kHeaderSize, length);
}

CutStatus PeekHeader(const KvCore::KvStreamBuffer& ring, Header& header) {
  // A peek: the header stays in the ring until the whole frame is there.
  std::uint8_t head[kHeaderSize];
  if (!ring.TryRead(head, 0, kHeaderSize)) return CutStatus::kIncomplete;
  header.length = engine::LoadLittle<std::uint16_t>(head + 2);
  header.id = engine::LoadLittle<std::uint16_t>(head + 4);
  if (header.length < kHeaderSize) return CutStatus::kMalformed;
  return header.length <= ring.ReadAvailable() ? CutStatus::kComplete : CutStatus::kIncomplete;
}

void TakeBody(KvCore::KvStreamBuffer& ring, const Header& header, std::span<std::uint8_t> body) {
  const std::int32_t bodyLength = header.length - kHeaderSize;
  ring.ShiftRead(kHeaderSize);
  ring.Read(body, 0, bodyLength);
  Chlxor::Decode(body, 0, static_cast<std::uint32_t>(bodyLength));
}

Cut TryCut(KvCore::KvStreamBuffer& ring) {
  Cut cut;
  cut.status = PeekHeader(ring, cut.header);
  if (cut.status != CutStatus::kComplete) return cut;
  cut.body.resize(static_cast<std::size_t>(cut.header.length - kHeaderSize));
  TakeBody(ring, cut.header, cut.body);
  return cut;
}

}  // namespace Holmfast::Frame
