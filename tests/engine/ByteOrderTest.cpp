// The fixed-order integer loads and stores: each width and signedness in
// both orders, at an odd address, with the sign bit and all bits set.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/ByteOrder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Loads `little` in little-endian order and its reverse in big-endian order
// from an odd address, checks both give `value`, then stores `value` both
// ways and checks the bytes.
template <class T>
void CheckBothOrders(const Bytes& little, T value) {
  ASSERT_EQ(little.size(), sizeof(T));
  const Bytes big(little.rbegin(), little.rend());
  Bytes at(1 + sizeof(T));  // the value at offset 1: not aligned
  std::copy(little.begin(), little.end(), at.begin() + 1);
  EXPECT_EQ(engine::LoadLittle<T>(at.data() + 1), value);
  std::copy(big.begin(), big.end(), at.begin() + 1);
  EXPECT_EQ(engine::LoadBig<T>(at.data() + 1), value);

  Bytes out(1 + sizeof(T), 0xEE);
  engine::StoreLittle(out.data() + 1, value);
  EXPECT_EQ(Bytes(out.begin() + 1, out.end()), little);
  EXPECT_EQ(out[0], 0xEE) << "nothing before the value is touched";
  engine::StoreBig(out.data() + 1, value);
  EXPECT_EQ(Bytes(out.begin() + 1, out.end()), big);
}

TEST(ByteOrderTest, EveryWidthAndSignednessInBothOrders) {
  CheckBothOrders<std::uint8_t>({0xFE}, 0xFE);
  CheckBothOrders<std::int8_t>({0xFE}, -2);
  CheckBothOrders<std::uint16_t>({0x34, 0x12}, 0x1234);
  CheckBothOrders<std::uint16_t>({0xFE, 0xFF}, 65534);
  CheckBothOrders<std::int16_t>({0xFE, 0xFF}, -2);
  CheckBothOrders<std::int16_t>({0x00, 0x80}, INT16_MIN);
  CheckBothOrders<std::int16_t>({0xFF, 0x7F}, INT16_MAX);
  CheckBothOrders<std::uint32_t>({0x78, 0x56, 0x34, 0x12}, 0x12345678u);
  CheckBothOrders<std::uint32_t>({0x00, 0x00, 0x00, 0x80}, 0x80000000u);
  CheckBothOrders<std::int32_t>({0x01, 0x00, 0x00, 0x00}, 1);
  CheckBothOrders<std::int32_t>({0xFE, 0xFF, 0xFF, 0xFF}, -2);
  CheckBothOrders<std::int32_t>({0x00, 0x00, 0x00, 0x80}, INT32_MIN);
  CheckBothOrders<std::uint64_t>({0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}, 0x0123456789ABCDEFull);
  CheckBothOrders<std::uint64_t>(Bytes(8, 0xFF), UINT64_MAX);
  CheckBothOrders<std::int64_t>(Bytes(8, 0xFF), -1);
  CheckBothOrders<std::int64_t>({0, 0, 0, 0, 0, 0, 0, 0x80}, INT64_MIN);
  CheckBothOrders<std::int64_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, INT64_MAX);
}

TEST(ByteOrderTest, AppendAddsTheLittleEndianBytesAtTheEnd) {
  Bytes out{0xAA};
  engine::AppendLittle(out, std::int32_t{-2});
  engine::AppendLittle(out, std::uint16_t{0x0102});
  engine::AppendLittle(out, std::uint8_t{7});
  EXPECT_EQ(out, (Bytes{0xAA, 0xFE, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x07}));
}

}  // namespace
