/*
 * Checks a fixed-size byte ring, first from one thread and then with a producer and a consumer
 * running together. Bytes go in and out either in one step, with Write and Read, or in two, where
 * TryWrite or TryRead copies and ShiftWrite or ShiftRead then moves the counter. The readable and
 * free counts follow from those two counters, so most tests compare them before and after an
 * operation. Helpers move the counters close to their 32-bit wrap and expose the storage in
 * physical order, which shows where a split block really landed.
 */
#include "net/KvStreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

using KvCore::KvStreamBuffer;

namespace {

using Bytes = std::vector<uint8_t>;

// first, first+1, ... (wrapping at 256).
Bytes Sequence(size_t count, uint8_t first = 1) {
  Bytes out(count);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// Moves both counters forward by `distance` without copying anything, through
// the unchecked commits; the ring stays empty. Lets a test start next to the
// 2^32 wrap without pushing 4 GiB through the ring.
void Advance(KvStreamBuffer& ring, uint64_t distance) {
  while (distance > 0) {
    // The shifts take a signed 32-bit size, so a long distance goes in pieces: 2^32 - 6 takes two,
    // 2147483647 and then 2147483643. Writing before reading keeps the read counter from passing
    // the write counter.
    const auto step = static_cast<int32_t>(std::min<uint64_t>(distance, INT32_MAX));
    ring.ShiftWrite(step);
    ring.ShiftRead(step);
    distance -= static_cast<uint64_t>(step);
  }
}

// The storage in physical order, read through the public operations: publish
// the whole capacity from position 0 and peek it. Destroys the ring's state.
Bytes Storage(KvStreamBuffer& ring) {
  // Reset moves the counters and leaves the stored bytes alone, so after the shift index i of the
  // result is physical position i.
  ring.Reset();
  ring.ShiftWrite(ring.Capacity());
  Bytes out(static_cast<size_t>(ring.Capacity()));
  EXPECT_TRUE(ring.TryRead(out, 0, ring.Capacity()));
  return out;
}

class KvStreamBufferTest : public ::testing::Test {
 protected:
  // 16 divides 2^32, so a counter modulo the capacity runs on without a jump when the counter
  // wraps.
  static constexpr int32_t kCapacity = 16;
  KvStreamBuffer ring{kCapacity};
};

TEST_F(KvStreamBufferTest, NewRingIsEmptyWithWholeCapacityFree) {
  EXPECT_EQ(ring.ReadAvailable(), 0);
  EXPECT_EQ(ring.WriteAvailable(), kCapacity);
  Bytes out(4, 0xAA);
  EXPECT_FALSE(ring.TryRead(out, 0, 1));
  EXPECT_EQ(out, Bytes(4, 0xAA));
}

TEST_F(KvStreamBufferTest, HoldsExactlyItsCapacityAndRefusesMore) {
  const Bytes full = Sequence(kCapacity);
  // All 16 bytes are usable; no slot is kept free to tell a full ring from an empty one.
  ring.Write(full, 0, kCapacity);
  EXPECT_EQ(ring.ReadAvailable(), kCapacity);
  EXPECT_EQ(ring.WriteAvailable(), 0);

  const Bytes extra{0xEE};
  // Write gives no result to check here, so its refusal shows only in the counts and in the bytes
  // read back later.
  ring.Write(extra, 0, 1);
  EXPECT_FALSE(ring.TryWrite(extra, 0, 1));
  EXPECT_EQ(ring.ReadAvailable(), kCapacity);

  Bytes out(kCapacity);
  ring.Read(out, 0, kCapacity);
  EXPECT_EQ(out, full) << "a refused write must not overwrite unread bytes";
  EXPECT_EQ(ring.WriteAvailable(), kCapacity);
}

TEST_F(KvStreamBufferTest, BlockAcrossThePhysicalEndIsSplitAndReadBackInOrder) {
  Bytes scratch(13);
  ring.Write(Sequence(13, 0xF0), 0, 13);
  ring.Read(scratch, 0, 13);  // position now 3 bytes before the end

  const Bytes block = Sequence(10, 0x41);
  // Starts at position 13: three bytes fill 13 to 15 and the other seven go to 0 to 6.
  ring.Write(block, 0, 10);
  Bytes out(12, 0);
  ring.Read(out, 2, 10);  // into the middle of the caller's array
  EXPECT_EQ(Bytes(out.begin() + 2, out.end()), block);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);

  // Comes last because it discards the ring's state.
  const Bytes storage = Storage(ring);
  EXPECT_EQ(Bytes(storage.begin() + 13, storage.end()), Bytes(block.begin(), block.begin() + 3));
  EXPECT_EQ(Bytes(storage.begin(), storage.begin() + 7), Bytes(block.begin() + 3, block.end()));
}

TEST_F(KvStreamBufferTest, PeekThenCommitOnBothSides) {
  const Bytes data = Sequence(8);
  ASSERT_TRUE(ring.TryWrite(data, 0, 8));
  EXPECT_EQ(ring.ReadAvailable(), 0) << "TryWrite must not publish";
  ring.ShiftWrite(8);
  EXPECT_EQ(ring.ReadAvailable(), 8);

  Bytes first(3), second(3);
  ASSERT_TRUE(ring.TryRead(first, 0, 3));
  ASSERT_TRUE(ring.TryRead(second, 0, 3));
  EXPECT_EQ(first, Bytes({1, 2, 3}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(ring.ReadAvailable(), 8) << "TryRead must not consume";

  // Consumes 1, 2, 3, so the next peek starts at 4 and five bytes remain.
  ring.ShiftRead(3);
  ASSERT_TRUE(ring.TryRead(second, 0, 3));
  EXPECT_EQ(second, Bytes({4, 5, 6}));
  EXPECT_EQ(ring.ReadAvailable(), 5);
}

TEST_F(KvStreamBufferTest, ReadOfMoreThanIsReadableChangesNothing) {
  ring.Write(Sequence(4), 0, 4);
  Bytes out(8, 0xAA);
  // Five bytes are asked for and four are there: the read is all or nothing, never a short one.
  ring.Read(out, 0, 5);
  EXPECT_EQ(out, Bytes(8, 0xAA));
  EXPECT_EQ(ring.ReadAvailable(), 4);
  EXPECT_EQ(ring.WriteAvailable(), kCapacity - 4);
}

TEST_F(KvStreamBufferTest, CountersWrapPast32Bits) {
  // Both counters stand at 2^32 - 6, which is position 10, so the four bytes below take positions
  // 10 to 13.
  Advance(ring, (uint64_t{1} << 32) - 6);
  ring.Write(Bytes{0xA0, 0xA1, 0xA2, 0xA3}, 0, 4);  // write counter now 2^32 - 2
  ASSERT_EQ(ring.ReadAvailable(), 4);

  const Bytes block{0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
  // Takes the write counter past 2^32 to 4. The unsigned difference 4 - (2^32 - 6) is still 10,
  // the readable count. The block itself splits after two bytes, at positions 14 and 15.
  ring.Write(block, 0, 6);
  EXPECT_EQ(ring.ReadAvailable(), 10);
  EXPECT_EQ(ring.WriteAvailable(), kCapacity - 10);

  Bytes out(10);
  ring.Read(out, 0, 10);
  EXPECT_EQ(out, Bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5}));
  EXPECT_EQ(ring.ReadAvailable(), 0);

  const Bytes storage = Storage(ring);
  EXPECT_EQ(storage[14], 0xB0);
  EXPECT_EQ(storage[15], 0xB1);
  EXPECT_EQ(Bytes(storage.begin(), storage.begin() + 4), Bytes({0xB2, 0xB3, 0xB4, 0xB5}));
}

TEST_F(KvStreamBufferTest, ZeroByteRequestsSucceedAndChangeNothing) {
  ring.Write(Sequence(5), 0, 5);
  Bytes none;
  EXPECT_TRUE(ring.TryRead(none, 0, 0));
  EXPECT_TRUE(ring.TryWrite(none, 0, 0));
  ring.Read(none, 0, 0);
  ring.Write(none, 0, 0);
  EXPECT_EQ(ring.ReadAvailable(), 5);
  EXPECT_EQ(ring.WriteAvailable(), kCapacity - 5);
}

TEST_F(KvStreamBufferTest, ResetEmptiesAndRestartsAtPositionZero) {
  // Leaves the write position at 7 and the read position at 5. Had Reset only emptied the ring,
  // the next bytes would not land at 0.
  ring.Write(Sequence(7), 0, 7);
  Bytes scratch(5);
  ring.Read(scratch, 0, 5);
  ring.Reset();
  EXPECT_EQ(ring.ReadAvailable(), 0);
  EXPECT_EQ(ring.WriteAvailable(), kCapacity);

  ring.Write(Bytes{0xC0, 0xC1}, 0, 2);
  const Bytes storage = Storage(ring);
  EXPECT_EQ(Bytes(storage.begin(), storage.begin() + 2), Bytes({0xC0, 0xC1}));
}

TEST(KvStreamBufferConstruction, RefusesCapacityBelowOne) {
  EXPECT_THROW(KvStreamBuffer(0), std::invalid_argument);
  EXPECT_THROW(KvStreamBuffer(-16), std::invalid_argument);
}

// A negative size can reach the ring from a malformed frame length; a range
// outside the caller's array would read or write foreign memory. Both must be
// refused without copying or moving a counter.
struct RefusedRequest {
  const char* name;
  int32_t offset;
  int32_t size;
};

// Found by the test framework through the argument's type; it prints the case's name instead of
// the struct's raw bytes.
void PrintTo(const RefusedRequest& r, std::ostream* os) { *os << r.name; }

class KvStreamBufferRefusal : public ::testing::TestWithParam<RefusedRequest> {};

TEST_P(KvStreamBufferRefusal, CopiesNothingAndMovesNoCounter) {
  const auto [name, offset, size] = GetParam();
  KvStreamBuffer ring(16);
  // With six bytes readable and ten free, the small positive sizes would fit the ring, so only the
  // caller's range can be the reason for refusal.
  ring.Write(Sequence(6), 0, 6);
  const auto expectUnchanged = [&](const char* op) {
    EXPECT_EQ(ring.ReadAvailable(), 6) << op;
    EXPECT_EQ(ring.WriteAvailable(), 10) << op;
  };
  // Serves as the target of the reads and then as the source of the writes; the 0xAA fill shows
  // whether a refused read copied anything.
  Bytes caller(8, 0xAA);

  EXPECT_FALSE(ring.TryRead(caller, offset, size));
  expectUnchanged("TryRead");
  ring.Read(caller, offset, size);
  expectUnchanged("Read");
  EXPECT_EQ(caller, Bytes(8, 0xAA));

  EXPECT_FALSE(ring.TryWrite(caller, offset, size));
  expectUnchanged("TryWrite");
  ring.Write(caller, offset, size);
  expectUnchanged("Write");

  // The shifts take no array and no offset, so only the negative sizes apply to them.
  if (size < 0) {
    ring.ShiftRead(size);
    expectUnchanged("ShiftRead");
    ring.ShiftWrite(size);
    expectUnchanged("ShiftWrite");
  }
  Bytes out(6);
  ring.Read(out, 0, 6);
  EXPECT_EQ(out, Sequence(6)) << "the ring's contents must be untouched";
}

// The caller's array has 8 bytes: offset 6 with size 3 ends at 9, and offset 9 is outside even for
// zero bytes. INT32_MIN is the value whose negation does not fit in an int32_t.
INSTANTIATE_TEST_SUITE_P(Requests, KvStreamBufferRefusal,
                         ::testing::Values(RefusedRequest{"NegativeSize", 0, -1},
                                           RefusedRequest{"MostNegativeSize", 0, INT32_MIN},
                                           RefusedRequest{"NegativeOffset", -1, 2},
                                           RefusedRequest{"PastCallerArray", 6, 3},
                                           RefusedRequest{"OffsetPastCallerArray", 9, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// One producer and one consumer thread push a bounded byte stream through a
// small ring that starts just short of the counter wrap, with chunk sizes that
// never line up with the capacity, using both the one-step and the
// peek-then-commit operations. Every byte must arrive once and in order.
TEST(KvStreamBufferThreads, ProducerAndConsumerKeepEveryByteInOrder) {
  constexpr int32_t kCapacity = 256;
  constexpr size_t kTotal = size_t{1} << 20;
  // 251 does not divide 256, so a slot's value changes from one lap to the next and a stale byte
  // from the previous lap is noticed.
  const auto valueAt = [](size_t i) { return static_cast<uint8_t>(i % 251); };

  KvStreamBuffer ring(kCapacity);
  Advance(ring, (uint64_t{1} << 32) - 5000);  // the counters wrap early in the run
  // Set by the producer and checked only after the join.
  std::atomic<bool> writeRefused{false};

  std::thread producer([&] {
    Bytes chunk(97);
    uint32_t seed = 1;
    bool commitLater = false;
    for (size_t sent = 0; sent < kTotal;) {
      seed = seed * 1103515245u + 12345u;
      // Gives 1 to 97 bytes, cut to what is left so that the total is met exactly.
      const auto n = static_cast<int32_t>(std::min<size_t>(1 + (seed >> 16) % 97, kTotal - sent));
      for (int32_t k = 0; k < n; ++k) chunk[static_cast<size_t>(k)] = valueAt(sent + static_cast<size_t>(k));
      while (ring.WriteAvailable() < n) std::this_thread::yield();
      if (commitLater) {
        // Only this thread shrinks the free space, so the room seen above stays.
        if (!ring.TryWrite(chunk, 0, n)) writeRefused = true;
        ring.ShiftWrite(n);
      } else {
        ring.Write(chunk, 0, n);
      }
      commitLater = !commitLater;
      sent += static_cast<size_t>(n);
    }
  });

  Bytes chunk(89);
  // kTotal stands for "no wrong byte", since valid indexes end below it.
  size_t received = 0, firstBad = kTotal;
  int32_t maxSeen = 0, minSeen = 0;
  uint32_t seed = 7;
  bool peek = false;
  while (received < kTotal) {
    seed = seed * 1103515245u + 12345u;
    const auto n = static_cast<int32_t>(std::min<size_t>(1 + (seed >> 16) % 89, kTotal - received));
    int32_t available;
    // Only this thread lowers the readable count, so once n bytes are seen they stay until it
    // takes them. The lowest and highest counts seen are kept to show that none fell outside 0 to
    // 256.
    while ((available = ring.ReadAvailable()) < n) {
      minSeen = std::min(minSeen, available);
      std::this_thread::yield();
    }
    maxSeen = std::max(maxSeen, available);
    if (peek) {
      EXPECT_TRUE(ring.TryRead(chunk, 0, n));
      ring.ShiftRead(n);
    } else {
      ring.Read(chunk, 0, n);
    }
    peek = !peek;
    // Comparing stops at the first wrong byte but reading goes on: if this thread quit early, the
    // producer would wait for room forever and the join would hang.
    for (int32_t k = 0; k < n && firstBad == kTotal; ++k) {
      if (chunk[static_cast<size_t>(k)] != valueAt(received + static_cast<size_t>(k))) firstBad = received + static_cast<size_t>(k);
    }
    received += static_cast<size_t>(n);
  }
  producer.join();

  EXPECT_FALSE(writeRefused);
  EXPECT_EQ(firstBad, kTotal) << "first wrong byte at stream index " << firstBad;
  EXPECT_GE(minSeen, 0);
  EXPECT_LE(maxSeen, kCapacity);
  EXPECT_EQ(ring.ReadAvailable(), 0);
}

}  // namespace
