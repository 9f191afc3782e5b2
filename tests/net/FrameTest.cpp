// The frame codec on a receive ring of the client's size: what is cut comes
// out whole and deciphered from any ring position, including across the
// ring's end, and what cannot be cut (yet, or at all) stays in the ring.



#include "codec/Chlxor.h"
#include "net/Frame.h"
#include "net/KvNet.h"
#include "net/KvStreamBuffer.h"
#include "support/Bytes.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace Frame = Holmfast::Frame;
using Holmfast::Chlxor;
using testing_support::Bytes;
using testing_support::Concat;
using testing_support::Pattern;

Bytes First(const Bytes& bytes, std::size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

Bytes Enciphered(Bytes bytes) {
  Chlxor::Encode(bytes, 0, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

struct CutCase {
  std::string name;
  Bytes ring;  // the ring's readable bytes before the cut
  Frame::CutStatus status;
  Frame::Header header;  // complete and malformed: as read
  Bytes body;            // complete
  std::size_t left;      // the ring's last bytes, still readable afterwards
};

TEST(FrameTest, TryCutTakesWholeFramesOnlyFromAnyRingPosition) {
  Chlxor::Init();
  Chlxor::SetValid(true);
  const Bytes body = Pattern(300, 1);
  // Built by hand, so that the cut is checked apart from Frame::Make.
  const Bytes frame = Concat({0xE9, 0xC1, 0x32, 0x01, 0x02, 0x01}, Enciphered(body));
  ASSERT_NE(Bytes(frame.begin() + 6, frame.end()), body);
  const Bytes next = Frame::Make(7, Pattern(5, 2));
  const Bytes largest = Pattern(Frame::kMaxBody, 3);
  Bytes otherMark = frame;
  otherMark[0] = otherMark[1] = 0;

  using Frame::CutStatus;
  const CutCase cases[] = {
      {"Empty", {}, CutStatus::kIncomplete, {}, {}, 0},
      {"FiveHeaderBytes", First(frame, 5), CutStatus::kIncomplete, {}, {}, 5},
      {"BodyOneByteShort", First(frame, frame.size() - 1), CutStatus::kIncomplete, {}, {}, frame.size() - 1},
      {"Whole", frame, CutStatus::kComplete, {306, 0x0102}, body, 0},
      {"WholeThenPartOfTheNext", Concat(frame, First(next, 3)), CutStatus::kComplete, {306, 0x0102}, body, 3},
      {"MarkNotExamined", otherMark, CutStatus::kComplete, {306, 0x0102}, body, 0},
      {"HeaderOnly", Frame::Make(77, {}), CutStatus::kComplete, {6, 77}, {}, 0},
      {"Largest", Frame::Make(0xFFFF, largest), CutStatus::kComplete, {65535, 0xFFFF}, largest, 0},
      {"LengthZero", {0xE9, 0xC1, 0x00, 0x00, 0x21, 0x00, 1, 2, 3}, CutStatus::kMalformed, {0, 0x21}, {}, 9},
      {"LengthFive", {0xE9, 0xC1, 0x05, 0x00, 0x21, 0x00, 1, 2, 3}, CutStatus::kMalformed, {5, 0x21}, {}, 9},
  };

  constexpr std::int32_t kCapacity = KvCore::KvNet::kRecvBufSize;
  // At the start, with the header across the ring's end, with the body across it.
  for (const std::int32_t position : {0, kCapacity - 3, kCapacity - 8}) {
    for (const CutCase& c : cases) {
      SCOPED_TRACE(c.name + " at " + std::to_string(position));
      KvCore::KvStreamBuffer ring(kCapacity);
      ring.Write(Bytes(static_cast<std::size_t>(position)), 0, position);
      ring.ShiftRead(position);
      ring.Write(c.ring, 0, static_cast<std::int32_t>(c.ring.size()));

      const Frame::Cut cut = Frame::TryCut(ring);
      EXPECT_EQ(cut.status, c.status);
      if (c.status != CutStatus::kIncomplete) {
        EXPECT_EQ(cut.header.length, c.header.length);
        EXPECT_EQ(cut.header.id, c.header.id);
      }
      if (c.status == CutStatus::kComplete) {
        EXPECT_EQ(cut.body, c.body);
      }
      ASSERT_EQ(ring.ReadAvailable(), static_cast<std::int32_t>(c.left));
      Bytes rest(c.left);
      ASSERT_TRUE(ring.TryRead(rest, 0, static_cast<std::int32_t>(c.left)));
      EXPECT_EQ(rest, Bytes(c.ring.end() - static_cast<std::ptrdiff_t>(c.left), c.ring.end()));
    }
  }
}

}  // namespace
