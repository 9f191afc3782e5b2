#pragma once
// The frame on the wire, the same in both directions (docs/network.md),
// every field little-endian:
//   0  u16  mark 0xC1E9 (E9 C1); not examined on receipt
//   2  u16  frame length, these 6 header bytes included (6..65535)
//   4  u16  message id, never enciphered
//   6  ...  body, enciphered with Chlxor; the keystream restarts per frame
//
// The one codec of the client's network manager and the reference server.
#include <cstdint>
#include <span>
#include <vector>

namespace KvCore {
class KvStreamBuffer;
}

namespace Holmfast::Frame {

inline constexpr std::int32_t kHeaderSize = 6;
inline constexpr std::int32_t kMaxLength = 65535;
inline constexpr std::int32_t kMaxBody = kMaxLength - kHeaderSize;
inline constexpr std::uint16_t kMark = 0xC1E9;

struct Header {
  std::int32_t length = 0;  // the whole frame, header included
  std::uint16_t id = 0;
};

// Mark, `length` and `id`.
void WriteHeader(std::span<std::uint8_t, kHeaderSize> out, std::uint16_t length, std::uint16_t id);

// Header and enciphered body. Throws std::length_error for a body above
// kMaxBody bytes.
std::vector<std::uint8_t> Make(std::uint16_t id, std::span<const std::uint8_t> body);
// The same into `frame`, replacing what it held; a sender that keeps one
// vector for all its frames allocates only when a frame outgrows it.
void Make(std::uint16_t id, std::span<const std::uint8_t> body, std::vector<std::uint8_t>& frame);

enum class CutStatus {
  kIncomplete,  // less than the header or the frame is there; nothing is taken
  kComplete,    // all of the frame is there (TryCut: and was taken out of the ring)
  kMalformed,   // the length is below the header; nothing is taken
};

// What the front of `ring`, its consumer's side, holds; nothing is taken.
// `header` is read for kComplete and kMalformed. After a malformed header
// nothing in the ring can be trusted to start a frame.
CutStatus PeekHeader(const KvCore::KvStreamBuffer& ring, Header& header);
// Takes the frame that PeekHeader found complete out of `ring` and puts its
// body, deciphered, into `body`: exactly header.length - kHeaderSize bytes.
void TakeBody(KvCore::KvStreamBuffer& ring, const Header& header, std::span<std::uint8_t> body);

struct Cut {
  CutStatus status = CutStatus::kIncomplete;
  Header header;                   // kComplete, kMalformed: as read
  std::vector<std::uint8_t> body;  // kComplete: deciphered
};

// PeekHeader, then TakeBody into a body of its own. An incomplete frame
// waits, header included.
Cut TryCut(KvCore::KvStreamBuffer& ring);

}  // namespace Holmfast::Frame
