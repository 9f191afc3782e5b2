/*
 * Checks a binary buffer's wire format, its modes and its errors, and then the text form of a
 * 16-byte identifier. Most cases are rows in parameterized tables: a write row compares the
 * produced bytes, a read row compares the decoded value as text, and an error row expects
 * ByteBufferError. A default buffer writes, one built over an array reads, and one built with a
 * capacity can read only after createReader. Two asymmetries between writing and reading are
 * pinned down on their own, so they must not be evened out on one side.
 */
#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "net/CGUID.h"

using Holmfast::ByteArray;
using Holmfast::ByteBuffer;
using Holmfast::ByteBufferError;

namespace {

using Bytes = std::vector<uint8_t>;

// Reader mode takes a shared array, so literal bytes are wrapped here.
std::shared_ptr<ByteArray> Data(Bytes bytes) { return std::make_shared<ByteArray>(std::move(bytes)); }
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
// Pads a copy with zeros up to the given size; a size below the current one would cut it instead.
Bytes WithZeros(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

template <typename T>
std::string Str(T v) {
  // Small integer types are promoted to int, so the byte 0xFE gives "254" and not a character.
  // Floating values are printed with six decimals, which is why their expected texts are made with
  // this same function.
  return std::to_string(v);
}

// Sixteen different bytes in rising order, so any swap or regrouping inside the identifier would
// show in a comparison.
const Bytes kGuid = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};

// ---- what each write operation puts on the wire ----

struct WriteCase {
  // Also used as the generated test's name, so it may contain only letters, digits and underscores
  // and must be unique within the table.
  const char* name;
  std::function<void(ByteBuffer&)> write;
  Bytes wire;
};

// GoogleTest finds this overload through the argument's namespace and prints the name for a
// failing case instead of a dump of the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ByteBufferWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ByteBufferWrite, PutsTheseBytes) {
  ByteBuffer buffer;
  GetParam().write(buffer);
  EXPECT_EQ(buffer.ToBytes(), GetParam().wire);
}

// Integers are little-endian two's complement, so -2 as a short is FE FF. A string is a 16-bit
// count followed by UTF-8 bytes, and the count is taken after malformed bytes are replaced:
// "a\xFF" becomes one byte plus a three-byte replacement, count 4. WriteBytes and WriteBuffer add
// no count. A GUID of the wrong length is written as sixteen zeros rather than refused. A UUID is
// decimal text stored as 64 bits: 258 is 1 * 256 + 2, giving 02 01 and six zeros.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ByteBufferWrite,
    ::testing::Values(
        WriteCase{"IntThenShort", [](ByteBuffer& b) { b.WriteInt(1); b.WriteShort(-2); }, {1, 0, 0, 0, 0xFE, 0xFF}},
        WriteCase{"Byte", [](ByteBuffer& b) { b.WriteByte(0xFE); }, {0xFE}},
        WriteCase{"UShort", [](ByteBuffer& b) { b.WriteUShort(0xBEEF); }, {0xEF, 0xBE}},
        WriteCase{"NegativeInt", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        WriteCase{"UInt", [](ByteBuffer& b) { b.WriteUInt(0xDEADBEEF); }, {0xEF, 0xBE, 0xAD, 0xDE}},
        WriteCase{"LInt", [](ByteBuffer& b) { b.WriteLInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        WriteCase{"LongIsLInt", [](ByteBuffer& b) { b.WriteLong(0x0102030405060708); }, {8, 7, 6, 5, 4, 3, 2, 1}},
        WriteCase{"ULInt", [](ByteBuffer& b) { b.WriteULInt(0x8000000000000001u); }, {1, 0, 0, 0, 0, 0, 0, 0x80}},
        WriteCase{"FloatLittleEndian", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        WriteCase{"DoubleBigEndian", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        WriteCase{"String", [](ByteBuffer& b) { b.WriteString("abc"); }, {0x03, 0x00, 0x61, 0x62, 0x63}},
        WriteCase{"EmptyString", [](ByteBuffer& b) { b.WriteString(""); }, {0x00, 0x00}},
        WriteCase{"StringCountsUtf8Bytes", [](ByteBuffer& b) { b.WriteString("\xC3\xA9"); }, {0x02, 0x00, 0xC3, 0xA9}},
        WriteCase{"StringReplacesMalformedUtf8", [](ByteBuffer& b) { b.WriteString("a\xFF"); },
                  {0x04, 0x00, 0x61, 0xEF, 0xBF, 0xBD}},
        WriteCase{"BytesWithoutCount", [](ByteBuffer& b) { b.WriteBytes(Bytes{0x41, 0x42, 0x43}); }, {0x41, 0x42, 0x43}},
        WriteCase{"BufferWithoutCount", [](ByteBuffer& b) { b.WriteBuffer(std::string("\0\x01", 2)); }, {0x00, 0x01}},
        WriteCase{"Guid16BytesAsTheyAre", [](ByteBuffer& b) { b.WriteGUID(Text(kGuid)); }, kGuid},
        WriteCase{"Guid15BytesIsInvalidGuid", [](ByteBuffer& b) { b.WriteGUID(Text(kGuid).substr(0, 15)); },
                  Bytes(16, 0)},
        WriteCase{"UuidMax", [](ByteBuffer& b) { b.WriteUUID("18446744073709551615"); }, Bytes(8, 0xFF)},
        WriteCase{"UuidNil", [](ByteBuffer& b) { b.WriteUUID(std::nullopt); }, Bytes(8, 0)},
        WriteCase{"UuidSpacesAndPlus", [](ByteBuffer& b) { b.WriteUUID(" \t+258\r\n"); }, {2, 1, 0, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what each read operation makes of these bytes ----

struct ReadCase {
  const char* name;
  Bytes wire;
  // Returns text whatever the operation's own type, so one table can hold the cases for numbers,
  // strings and byte arrays.
  std::function<std::string(ByteBuffer&)> read;
  std::string value;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ByteBufferRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ByteBufferRead, GivesThisValue) {
  ByteBuffer buffer(Data(GetParam().wire));
  EXPECT_EQ(GetParam().read(buffer), GetParam().value);
}

// Strings carry a 16-bit count, bytes and buffers a 32-bit one. A count larger than the data is
// not an error: count 5 with two bytes left gives "ab". For malformed UTF-8, a sequence cut short
// (E2 82) becomes one replacement character, while the three bytes of an encoded surrogate become
// three. Expected literals are split before "b" and "A" because a hex escape would otherwise take
// those letters as further digits.
INSTANTIATE_TEST_SUITE_P(
    Encodings, ByteBufferRead,
    ::testing::Values(
        ReadCase{"Byte", {0xFE}, [](ByteBuffer& b) { return Str(b.ReadByte()); }, "254"},
        ReadCase{"Short", {0xFE, 0xFF}, [](ByteBuffer& b) { return Str(b.ReadShort()); }, "-2"},
        ReadCase{"UShort", {0xFE, 0xFF}, [](ByteBuffer& b) { return Str(b.ReadUShort()); }, "65534"},
        ReadCase{"Int", {0xFE, 0xFF, 0xFF, 0xFF}, [](ByteBuffer& b) { return Str(b.ReadInt()); }, "-2"},
        ReadCase{"UInt", {0xFE, 0xFF, 0xFF, 0xFF}, [](ByteBuffer& b) { return Str(b.ReadUInt()); }, "4294967294"},
        ReadCase{"LInt", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                 [](ByteBuffer& b) { return Str(b.ReadLInt()); }, "-2"},
        ReadCase{"Long", {8, 7, 6, 5, 4, 3, 2, 1}, [](ByteBuffer& b) { return Str(b.ReadLong()); },
                 "72623859790382856"},
        ReadCase{"ULInt", {1, 0, 0, 0, 0, 0, 0, 0x80}, [](ByteBuffer& b) { return Str(b.ReadULInt()); },
                 "9223372036854775809"},
        ReadCase{"FloatLittleEndian", {0x00, 0x00, 0x80, 0x3F}, [](ByteBuffer& b) { return Str(b.ReadFloat()); },
                 Str(1.0f)},
        ReadCase{"DoubleLittleEndian", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, [](ByteBuffer& b) { return Str(b.ReadDouble()); },
                 Str(1.0)},
        ReadCase{"String", {0x03, 0x00, 0x61, 0x62, 0x63}, [](ByteBuffer& b) { return b.ReadString(); }, "abc"},
        ReadCase{"StringShortOfItsCount", {0x05, 0x00, 0x61, 0x62}, [](ByteBuffer& b) { return b.ReadString(); }, "ab"},
        ReadCase{"StringMalformedByte", {0x03, 0x00, 0x61, 0xFF, 0x62}, [](ByteBuffer& b) { return b.ReadString(); },
                 "a\xEF\xBF\xBD" "b"},
        ReadCase{"StringCutSequenceIsOneReplacement", {0x03, 0x00, 0xE2, 0x82, 0x41},
                 [](ByteBuffer& b) { return b.ReadString(); }, "\xEF\xBF\xBD" "A"},
        ReadCase{"StringSurrogateIsReplaced", {0x03, 0x00, 0xED, 0xA0, 0x80},
                 [](ByteBuffer& b) { return b.ReadString(); }, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        ReadCase{"BytesWithCount", {0x03, 0, 0, 0, 0x41, 0x42, 0x43},
                 [](ByteBuffer& b) { return Text(b.ReadBytes()); }, "ABC"},
        ReadCase{"BytesShortOfTheirCount", {0x0A, 0, 0, 0, 0x41}, [](ByteBuffer& b) { return Text(b.ReadBytes()); },
                 "A"},
        ReadCase{"BufferWithCount", {0x02, 0, 0, 0, 0x41, 0x42, 0x43}, [](ByteBuffer& b) { return b.ReadBuffer(); },
                 "AB"},
        ReadCase{"BufferOfLength", {0x41, 0x42, 0x43}, [](ByteBuffer& b) { return b.ReadBuffer(2); }, "AB"},
        ReadCase{"BufferOfLengthPastEnd", {0x41, 0x42, 0x43, 0x44}, [](ByteBuffer& b) { return b.ReadBuffer(10); },
                 "ABCD"},
        ReadCase{"Guid", [] { Bytes b = kGuid; b.push_back(0x99); return b; }(),
                 [](ByteBuffer& b) { return b.ReadGUID(); }, Text(kGuid)},
        ReadCase{"UuidMax", Bytes(8, 0xFF), [](ByteBuffer& b) { return b.ReadUUID(); }, "18446744073709551615"},
        ReadCase{"UuidZero", Bytes(8, 0), [](ByteBuffer& b) { return b.ReadUUID(); }, "0"},
        ReadCase{"FieldsInSequence", {0x07, 0x02, 0x00, 0x68, 0x69, 0xFF, 0xFF},
                 [](ByteBuffer& b) {
                   // The reads are spread over separate statements because the operands of + have
                   // no guaranteed evaluation order, and each read moves the position. The 07 is
                   // taken first, then count 2 with "hi", then FF FF as -1.
                   std::string fields = Str(b.ReadByte());
                   fields += "," + b.ReadString();
                   return fields + "," + Str(b.ReadShort());
                 },
                 "7,hi,-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the two places where the write and read sides differ on purpose ----

TEST(ByteBufferAsymmetry, DoubleIsWrittenBigEndianButReadLittleEndian) {
  ByteBuffer writer;
  writer.WriteDouble(1.0);
  Bytes wire = writer.ToBytes();

  ByteBuffer sameOrder(Data(wire));
  // 1.0 is written as 3F F0 and six zeros. Read with the lowest byte first, that is the bit
  // pattern 0x000000000000F03F, a tiny denormal, so the bits are compared instead of the value.
  EXPECT_EQ(std::bit_cast<uint64_t>(sameOrder.ReadDouble()), 0x000000000000F03Fu);

  // Reversing the eight bytes turns the written order into the one ReadDouble expects, which shows
  // that byte order is the sole difference.
  std::reverse(wire.begin(), wire.end());
  ByteBuffer reversed(Data(wire));
  EXPECT_EQ(reversed.ReadDouble(), 1.0);
}

TEST(ByteBufferAsymmetry, BytesAreWrittenWithoutCountButReadWithOne) {
  ByteBuffer bare;
  bare.WriteBytes(Bytes{0x41, 0x42, 0x43});
  ByteBuffer bareReader(Data(bare.ToBytes()));
  EXPECT_THROW(bareReader.ReadBytes(), ByteBufferError) << "three bytes cannot hold a 32-bit count";

  // A reader expects the count to have been written separately.
  ByteBuffer counted;
  // WriteInt produces the same four little-endian bytes that ReadBytes and ReadBuffer take as
  // their count, so a counted block is written as the length first and the data after it.
  counted.WriteInt(3);
  counted.WriteBytes(Bytes{0x41, 0x42, 0x43});
  counted.WriteInt(2);
  counted.WriteBuffer("hi");
  ByteBuffer reader(Data(counted.ToBytes()));
  EXPECT_EQ(reader.ReadBytes(), Bytes({0x41, 0x42, 0x43}));
  EXPECT_EQ(reader.ReadBuffer(), "hi");
}

// ---- errors raised to the script ----

struct ErrorCase {
  const char* name;
  // A factory rather than a buffer, so the case builds its own fresh object when it runs.
  std::function<ByteBuffer()> make;
  std::function<void(ByteBuffer&)> op;
};

ByteBuffer ReaderOver(Bytes bytes) { return ByteBuffer(Data(std::move(bytes))); }
// Takes the buffer by value and returns it, so the closed state has to survive being moved out of
// the function.
ByteBuffer Closed(ByteBuffer buffer) {
  buffer.Close();
  return buffer;
}

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ByteBufferErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ByteBufferErrors, Raise) {
  // Built outside EXPECT_THROW, so an exception while setting up the buffer fails the test instead
  // of passing for the expected one.
  ByteBuffer buffer = GetParam().make();
  EXPECT_THROW(GetParam().op(buffer), ByteBufferError);
}

// The first rows use an operation in a mode that does not allow it. The read rows separate two
// situations: a count or number that is itself cut short raises, while a count that merely exceeds
// the remaining data does not and is covered by the read table. Four FF bytes are the count -1,
// which raises even though a byte follows. A UUID may have outer spaces and one plus sign, but
// spaces alone raise, whereas std::nullopt writes zeros. 18446744073709551616 is 2^64, one more
// than fits, and 65536 is one more than a 16-bit count can express.
INSTANTIATE_TEST_SUITE_P(
    Failures, ByteBufferErrors,
    ::testing::Values(
        ErrorCase{"WriteInReaderMode", [] { return ReaderOver({1, 2, 3, 4}); }, [](ByteBuffer& b) { b.WriteInt(1); }},
        ErrorCase{"WriteInCapacityMode", [] { return ByteBuffer(8); }, [](ByteBuffer& b) { b.WriteByte(1); }},
        ErrorCase{"WriteAfterClose", [] { return Closed(ByteBuffer()); }, [](ByteBuffer& b) { b.WriteString("a"); }},
        ErrorCase{"WriteUuidInReaderMode", [] { return ReaderOver({}); }, [](ByteBuffer& b) { b.WriteUUID("1"); }},
        ErrorCase{"ToBytesInReaderMode", [] { return ReaderOver({1}); }, [](ByteBuffer& b) { b.ToBytes(); }},
        ErrorCase{"ToBytesAfterClose", [] { return Closed(ByteBuffer()); }, [](ByteBuffer& b) { b.ToBytes(); }},
        ErrorCase{"ReadInWriterMode", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.ReadByte(); }},
        ErrorCase{"ReadBeforeCreateReader", [] { return ByteBuffer(8); }, [](ByteBuffer& b) { b.ReadInt(); }},
        ErrorCase{"ReadAfterClose", [] { return Closed(ReaderOver({1, 2})); }, [](ByteBuffer& b) { b.ReadBuffer(1); }},
        ErrorCase{"CreateReaderWithoutData", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.createReader(); }},
        ErrorCase{"ReadIntWithTwoBytesLeft", [] { return ReaderOver({1, 2}); }, [](ByteBuffer& b) { b.ReadInt(); }},
        ErrorCase{"ReadByteAtEnd", [] { return ReaderOver({}); }, [](ByteBuffer& b) { b.ReadByte(); }},
        ErrorCase{"ReadDoublePastEnd", [] { return ReaderOver(Bytes(7)); }, [](ByteBuffer& b) { b.ReadDouble(); }},
        ErrorCase{"ReadUuidPastEnd", [] { return ReaderOver(Bytes(7)); }, [](ByteBuffer& b) { b.ReadUUID(); }},
        ErrorCase{"ReadStringCountPastEnd", [] { return ReaderOver({5}); }, [](ByteBuffer& b) { b.ReadString(); }},
        ErrorCase{"ReadBytesCountPastEnd", [] { return ReaderOver({1, 0, 0}); }, [](ByteBuffer& b) { b.ReadBytes(); }},
        ErrorCase{"ReadBytesNegativeCount", [] { return ReaderOver({0xFF, 0xFF, 0xFF, 0xFF, 1}); },
                  [](ByteBuffer& b) { b.ReadBytes(); }},
        ErrorCase{"ReadBufferNegativeCount", [] { return ReaderOver({0xFE, 0xFF, 0xFF, 0xFF, 1}); },
                  [](ByteBuffer& b) { b.ReadBuffer(); }},
        ErrorCase{"ReadBufferNegativeLength", [] { return ReaderOver({1}); }, [](ByteBuffer& b) { b.ReadBuffer(-1); }},
        ErrorCase{"UuidNotDecimal", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("12a"); }},
        ErrorCase{"UuidNegative", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("-1"); }},
        ErrorCase{"UuidEmpty", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID(""); }},
        ErrorCase{"UuidOnlySpaces", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("  "); }},
        ErrorCase{"UuidInnerSpace", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("1 2"); }},
        ErrorCase{"UuidHex", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("0x10"); }},
        ErrorCase{"UuidTwoSigns", [] { return ByteBuffer(); }, [](ByteBuffer& b) { b.WriteUUID("++1"); }},
        ErrorCase{"UuidAbove64Bits", [] { return ByteBuffer(); },
                  [](ByteBuffer& b) { b.WriteUUID("18446744073709551616"); }},
        ErrorCase{"StringAbove65535Bytes", [] { return ByteBuffer(); },
                  [](ByteBuffer& b) { b.WriteString(std::string(65536, 'a')); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ByteBufferLimits, StringOf65535BytesFitsAndALongerOneWritesNothing) {
  ByteBuffer buffer;
  // 65535 is the largest 16-bit count, so both count bytes are FF and the total is two bytes more
  // than the text.
  buffer.WriteString(std::string(65535, 'a'));
  Bytes wire = buffer.ToBytes();
  ASSERT_EQ(wire.size(), 2u + 65535u);
  EXPECT_EQ(wire[0], 0xFF);
  EXPECT_EQ(wire[1], 0xFF);

  // The length has to be checked before the count is written. Otherwise the refused string would
  // leave two stray bytes, and a reader would misinterpret all that follows.
  EXPECT_THROW(buffer.WriteString(std::string(65536, 'b')), ByteBufferError);
  EXPECT_EQ(buffer.ToBytes().size(), wire.size()) << "a refused string must leave no count behind";
}

// ---- the three modes ----

TEST(ByteBufferModes, ReaderReadsTheCallersArrayItselfFromTheStart) {
  auto data = Data({0x01, 0x00, 0x00, 0x00});
  ByteBuffer buffer(data);
  (*data)[0] = 0x2A;  // not a copy: later changes are what gets read
  // Only the first of four little-endian bytes is set, so the integer equals that byte, 0x2A.
  EXPECT_EQ(buffer.ReadInt(), 42);
}

TEST(ByteBufferModes, NoArrayGivesAWriter) {
  // A null array selects writer mode. The braces are needed: with parentheses this line would
  // declare a function instead of a buffer.
  ByteBuffer buffer{std::shared_ptr<ByteArray>()};
  buffer.WriteUShort(0x1234);
  EXPECT_EQ(buffer.ToBytes(), Bytes({0x34, 0x12}));
}

TEST(ByteBufferModes, ToBytesCopiesWhatWasWrittenSoFar) {
  ByteBuffer buffer;
  buffer.WriteByte(1);
  // Taking the bytes does not end writing. The result is a separate copy that stays at one byte
  // while the buffer grows, and Flush adds nothing to the output.
  const Bytes first = buffer.ToBytes();
  buffer.WriteByte(2);
  buffer.Flush();
  EXPECT_EQ(first, Bytes({1}));
  EXPECT_EQ(buffer.ToBytes(), Bytes({1, 2}));
}

// A received message: 65,536 zero bytes with the body copied to the start,
// made readable by createReader.
TEST(ByteBufferModes, CapacityBufferBecomesReadableOverItsData) {
  // An integer argument is a capacity, and the array exists with all its zeros from the start.
  // Neither reading nor writing is allowed in this state, but the array can be filled through
  // Data().
  ByteBuffer message(65536);
  ASSERT_TRUE(message.Data());
  ASSERT_EQ(message.Data()->size(), 65536u);
  EXPECT_EQ(std::count(message.Data()->begin(), message.Data()->end(), 0), 65536);

  const Bytes body{0x05, 0x00, 0x00, 0x00, 0x07};
  std::copy(body.begin(), body.end(), message.Data()->begin());
  // Switches the buffer to reading from the start of the array. It has to follow the copy only in
  // the sense that reads do; the array itself is shared, not duplicated.
  message.createReader();
  EXPECT_EQ(message.ReadInt(), 5);
  EXPECT_EQ(message.ReadByte(), 7);
  // The body's five bytes are used up, and the end of the data is the capacity, not the end of the
  // body.
  EXPECT_EQ(message.ReadInt(), 0) << "past the body come the zero bytes";
  EXPECT_THROW(message.WriteByte(1), ByteBufferError);

  message.createReader();  // starts over
  EXPECT_EQ(message.ReadInt(), 5);

  message.SetData(Data({0x09}));  // scripts may swap the array
  // Called again after the swap so that reading begins at the start of the new array.
  message.createReader();
  EXPECT_EQ(message.ReadByte(), 9);
}

// A received message keeps only its body; it still reads as `size` bytes,
// zeros after the body, and scripts that take the array see all of them.
TEST(ByteBufferModes, AReceivedBodyReadsAsItsWholeCapacity) {
  const Bytes body{0x05, 0x00, 0x00, 0x00, 0x07};
  ByteBuffer message(body, 16);
  message.createReader();
  EXPECT_EQ(message.ReadInt(), 5);
  EXPECT_EQ(message.ReadByte(), 7);
  // The two reads above used 4 + 1 bytes of the 16, so asking for 100 returns the remaining 11.
  EXPECT_EQ(message.ReadBuffer(100), std::string(11, '\0')) << "zeros up to the capacity, not further";
  EXPECT_THROW(message.ReadByte(), ByteBufferError);
  // The array handed out has the full 16 bytes even when it is requested after reading.
  EXPECT_EQ(*message.Data(), WithZeros(body, 16));

  ByteBuffer unread(body, 16);
  EXPECT_EQ(*unread.Data(), WithZeros(body, 16));
  // Data() gives access to the buffer's own array, so the reader created afterwards must follow
  // its new length: 3 bytes, without padding back to 16.
  unread.Data()->resize(3);  // scripts may shorten the array they took
  unread.createReader();
  EXPECT_EQ(unread.ReadBuffer(100).size(), 3u);

  ByteBuffer replaced(body, 16);
  // A replaced array drops both the body and its capacity. One byte can be read, and the next read
  // raises instead of returning a padding zero.
  replaced.SetData(Data({0x09}));
  replaced.createReader();
  EXPECT_EQ(replaced.ReadByte(), 9);
  EXPECT_THROW(replaced.ReadByte(), ByteBufferError);
}

// Closing ends reading but leaves the array reachable. The marker in the last byte proves that it
// is the same content and not a freshly zeroed array.
TEST(ByteBufferModes, CloseKeepsDataAndInvalidGuid) {
  ByteBuffer message(4);
  (*message.Data())[3] = 0x33;
  message.createReader();
  message.Close();
  EXPECT_THROW(message.ReadByte(), ByteBufferError);
  ASSERT_TRUE(message.Data());
  EXPECT_EQ(*message.Data(), Bytes({0, 0, 0, 0x33}));
  EXPECT_EQ(ByteBuffer::InvalidGuid(), std::string(16, '\0'));
}

TEST(ByteBufferModes, InvalidGuidIsMadeOnce) {
  // Comparing addresses shows that both calls return a reference to one string object, so callers
  // may keep it without copying.
  EXPECT_EQ(&ByteBuffer::InvalidGuid(), &ByteBuffer::InvalidGuid());
  EXPECT_EQ(ByteBuffer::InvalidGuid().size(), 16u);
}

TEST(ByteBufferModes, NegativeCapacityRaises) { EXPECT_THROW(ByteBuffer(-1), ByteBufferError); }

// ---- the 16-byte identifier's text form ----

using MyTools::CGUID;

TEST(CGUID, DefaultIsAllZero) {
  EXPECT_EQ(CGUID().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(CGUID, ReadsGroupsAndPrintsUpperCase) {
  const CGUID id("0123abcd-4567-89ef-a1b2-c3d4e5f60718");
  // The first three groups become numbers, so their digits read the same as in the text whatever
  // the machine's byte order. The fourth and fifth groups together fill the eight bytes of data4
  // in written order, beginning with A1 B2.
  EXPECT_EQ(id.data1, 0x0123ABCDu);
  EXPECT_EQ(id.data2, 0x4567u);
  EXPECT_EQ(id.data3, 0x89EFu);
  EXPECT_EQ(id.data4, (std::array<uint8_t, 8>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}));
  EXPECT_EQ(id.toString(), "0123ABCD-4567-89EF-A1B2-C3D4E5F60718");
  // Printing changes the letters to upper case, and parsing that form must give an equal
  // identifier, so the case of the input does not matter.
  EXPECT_EQ(CGUID(id.toString()), id);
}

class CGUIDOtherShapes : public ::testing::TestWithParam<const char*> {};

// Text of the wrong shape raises nothing and gives the same value as the default constructor, so a
// caller cannot tell it from a real all-zero identifier.
TEST_P(CGUIDOtherShapes, StayAllZero) { EXPECT_EQ(CGUID(GetParam()), CGUID()); }

// The six-group text has the correct 36 characters, so a check of the length alone would let it
// through; the positions of the dashes count as well.
INSTANTIATE_TEST_SUITE_P(Texts, CGUIDOtherShapes,
                         ::testing::Values("", "0123abcd-4567-89ef-a1b2-c3d4e5f6071",      // 35 characters
                                           "0123abcd-4567-89ef-a1b2-c3d4e5f607189",        // 37 characters
                                           "{0123abcd-4567-89ef-a1b2-c3d4e5f60718}",       // braces
                                           "0123abcd-4567-89ef-a1b2c3d4e5f6071812",        // 4 groups
                                           "0123abcd-4567-89ef-a1b2-c3d4-e5f6071"));       // 6 groups

TEST(CGUID, NonHexDigitRaises) {
  // Once the shape is right, a bad digit raises instead of yielding zeros. The two texts put it at
  // the end of the first group and at the end of the last, so both ends of the parsing are
  // covered.
  EXPECT_THROW(CGUID("0123abcg-4567-89ef-a1b2-c3d4e5f60718"), std::invalid_argument);
  EXPECT_THROW(CGUID("0123abcd-4567-89ef-a1b2-c3d4e5f6071z"), std::invalid_argument);
}

}  // namespace
