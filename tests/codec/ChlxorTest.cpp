#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codec/Chlxor.h"
#include "codec/CipherSettings.h"
#include "engine/core/Log.h"

using Holmfast::Chlxor;
using Holmfast::CipherSettings;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Table = std::array<std::uint8_t, Chlxor::kTableSize>;

// The cipher as written down for the server: one byte and two counters at a
// time. The real one expands the keystream and XORs in wide words; this is
// what it has to agree with.
void ReferenceApply(const Table& t, Bytes& bytes, std::size_t offset, std::size_t len) {
  // Both counters start at zero wherever offset points, so the keystream belongs to the range and
  // not to the position in the buffer. Byte offset + 257 is XORed with t[1] ^ t[257]: low has
  // wrapped once and stands at 1, high has moved to 1.
  unsigned low = 0, high = 0;
  for (std::size_t i = offset; i < len; ++i) {
    bytes[i] ^= t[low] ^ t[256 + high];
    if (++low == 256) {
      low = 0;
      if (++high == 256) high = 0;
    }
  }
}

// A xorshift generator, so the same seed gives the same bytes on each run and a failure can be
// repeated. The seed must not be 0: shifts and XORs keep zero at zero and the output would be all
// zero bytes.
Bytes Noise(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  for (auto& b : out) {
    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
    b = static_cast<std::uint8_t>(seed >> 11);
  }
  return out;
}

// 32-bit FNV-1a, relying on unsigned wrap-around. One number pins a whole table or period; the few
// literal bytes checked beside it show at a glance where a difference begins.
std::uint32_t Fnv1a(const std::uint8_t* data, std::size_t n) {
  std::uint32_t h = 0x811C9DC5u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 0x01000193u;
  return h;
}

// The cipher takes an end index, not a count, so the buffer's size stands for "up to the last
// byte".
std::uint32_t End(const Bytes& b) { return static_cast<std::uint32_t>(b.size()); }

// Takes its argument by value: the caller's plain bytes stay as they were and can be compared with
// the result.
Bytes Encoded(Bytes b) {
  Chlxor::Encode(b, 0, End(b));
  return b;
}

// Every case starts switched on, keyed with the default key (not Init, so
// that an override in the environment cannot move the known answers).
class ChlxorTest : public ::testing::Test {
 protected:
  // A case may leave the cipher switched off or with a table of its own; without this the next
  // case in the same process would inherit it.
  void SetUp() override {
    Chlxor::SetValid(true);
    Chlxor::ChangeSbox(CipherSettings::kDefaultBuiltInKey);
  }
};

// The format shared with the server and the packaging tool; the same bytes
// are the worked example of docs/cipher.md.
TEST_F(ChlxorTest, KnownAnswersForTheDefaultKey) {
  // The table before any key is mixed in. Index 256 begins the second half, the one picked by the
  // slower counter.
  const Table reset = Chlxor::ResetTable();
  EXPECT_EQ((Bytes(reset.begin(), reset.begin() + 4)), (Bytes{0x6B, 0x52, 0xD5, 0x64}));
  EXPECT_EQ((Bytes(reset.begin() + 256, reset.begin() + 260)), (Bytes{0xC5, 0xE8, 0xDF, 0xDA}));
  EXPECT_EQ(Fnv1a(reset.data(), reset.size()), 0x3C8D17C5u);

  const Table keyed = Chlxor::xorsub();
  EXPECT_EQ((Bytes(keyed.begin(), keyed.begin() + 4)), (Bytes{0xB8, 0xF5, 0x24, 0x2C}));
  EXPECT_EQ((Bytes(keyed.begin() + 256, keyed.begin() + 260)), (Bytes{0x2C, 0x1F, 0x95, 0xC3}));
  EXPECT_EQ(Fnv1a(keyed.data(), keyed.size()), 0x2C6DFBC5u);

  // Enciphering zeros yields the keystream itself, as 0 ^ k = k. The two extra bytes reach past
  // the end of the first period.
  Bytes stream(Chlxor::kPeriod + 2, 0);
  Chlxor::Encode(stream, 0, End(stream));
  EXPECT_EQ(Fnv1a(stream.data(), Chlxor::kPeriod), 0x784025C5u);
  // The places where a counter turns: byte 255 is t[255] ^ t[256], byte 256 is t[0] ^ t[257], byte
  // 257 is t[1] ^ t[257], and byte 65535 is t[255] ^ t[511].
  for (auto [n, expected] : {std::pair<std::size_t, int>{255, 0x14}, {256, 0xA7}, {257, 0xEA}, {65535, 0xA7}})
    EXPECT_EQ(stream[n], expected) << "keystream byte " << n;

  // The two id bytes stay plain and the keystream starts at 'H': 0xB8 ^ 0x2C = 0x94 from the keyed
  // table above, and 0x48 ^ 0x94 = 0xDC.
  Bytes frame{0x00, 0x07, 'H', 'o', 'l', 'm', 'f', 'a', 's', 't'};
  Chlxor::Encode(frame, 2, End(frame));
  EXPECT_EQ(frame, (Bytes{0x00, 0x07, 0xDC, 0xB6, 0x64, 0x6D, 0xB6, 0xCC, 0x57, 0x08}));
}

// Offsets and end indices around word boundaries, the 256-byte row and the
// 65,536-byte period; only [offset, len) may change, and exactly as the
// byte-at-a-time definition says.
TEST_F(ChlxorTest, RangesMatchTheDefinition) {
  struct Case {
    std::size_t size;
    std::uint32_t offset, len;
  };
  // The third number is an end, so {10, 3, 7} changes the four bytes 3 to 6. 3 + 256 uses up
  // exactly one row and 3 + 257 takes one byte of the next. The last case stops 8 bytes before the
  // end of its buffer, which shows a write that runs over.
  const Case cases[] = {
      {10, 2, 10},  // a network frame: the body after the two-byte id
      {10, 0, 10},
      {10, 3, 7},
      {1, 0, 1},
      {100, 1, 100},
      {200, 5, 5 + 31},
      {200, 5, 5 + 64},
      {200, 7, 7 + 65},
      {1000, 3, 3 + 256},
      {1000, 3, 3 + 257},
      {Chlxor::kPeriod, 0, Chlxor::kPeriod},
      {Chlxor::kPeriod + 100, 5, Chlxor::kPeriod + 100},
      {3 * Chlxor::kPeriod + 17, 1, 3 * Chlxor::kPeriod + 9},
  };
  const Table table = Chlxor::xorsub();
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", offset " + std::to_string(c.offset) + ", len " +
                 std::to_string(c.len));
    const Bytes plain = Noise(c.size, static_cast<std::uint32_t>(c.size + c.offset));
    Bytes expected = plain;
    ReferenceApply(table, expected, c.offset, c.len);
    Bytes encoded = plain;
    Chlxor::Encode(encoded, c.offset, c.len);
    EXPECT_EQ(encoded, expected);
    // XOR with the same keystream cancels itself, but only when Decode gets the same offset as
    // Encode, because the keystream begins there.
    Chlxor::Decode(encoded, c.offset, c.len);
    EXPECT_EQ(encoded, plain) << "Decode after Encode restores the bytes";
  }
}

TEST_F(ChlxorTest, NetworkStyleRangeStartsWithTheFirstEntriesOfBothHalves) {
  const Table table = Chlxor::xorsub();
  Bytes frame{0x12, 0x34, 0x56, 0x78};
  Chlxor::Encode(frame, 2, End(frame));
  EXPECT_EQ(frame[0], 0x12);
  EXPECT_EQ(frame[1], 0x34);
  // The second byte of the range moves only the fast counter, so both bytes still use table[256].
  EXPECT_EQ(frame[2], 0x56 ^ table[0] ^ table[256]);
  EXPECT_EQ(frame[3], 0x78 ^ table[1] ^ table[256]);
}

TEST_F(ChlxorTest, KeystreamRestartsAtEveryCall) {
  const Bytes plain = Noise(600, 7);
  Bytes halves = plain;
  Chlxor::Encode(halves, 0, 300);
  // The second call begins again with t[0] ^ t[256], where one call over all 600 bytes would be at
  // t[44] ^ t[257]. Data therefore has to be deciphered in the same pieces in which it was
  // enciphered.
  Chlxor::Encode(halves, 300, 600);
  EXPECT_NE(halves, Encoded(plain));
  EXPECT_EQ(Bytes(halves.begin() + 300, halves.end()), Encoded(Bytes(plain.begin() + 300, plain.end())));
}

TEST_F(ChlxorTest, BothCountersWrapAfter65536Bytes) {
  Bytes stream(2 * Chlxor::kPeriod + 300, 0);
  Chlxor::Encode(stream, 0, End(stream));
  // Compares each byte from kPeriod on with the one a full period earlier, through the second
  // period and 300 bytes into the third.
  EXPECT_TRUE(std::equal(stream.begin() + Chlxor::kPeriod, stream.end(), stream.begin()));
  const Table table = Chlxor::xorsub();
  EXPECT_EQ(stream[Chlxor::kPeriod - 1], table[255] ^ table[511]);
}

TEST_F(ChlxorTest, DecodeAllIsOneCallOverTheWholeBuffer) {
  // Three bytes more than a period: they come out right only if the position carries on through
  // the wrap.
  const Bytes plain = Noise(Chlxor::kPeriod + 3, 11);
  Bytes data = Encoded(plain);
  Chlxor::DecodeAll(data);
  EXPECT_EQ(data, plain);
}

TEST_F(ChlxorTest, SwitchedOffLeavesDataUnchanged) {
  Chlxor::SetValid(false);
  EXPECT_FALSE(Chlxor::valid());
  const Bytes plain = Noise(100, 3);
  Bytes data = plain;
  Chlxor::Encode(data, 2, End(data));
  Chlxor::Decode(data, 0, End(data));
  Chlxor::DecodeAll(data);
  // With the switch on, an end past the buffer throws, so the switch has to be looked at before
  // the range.
  EXPECT_NO_THROW(Chlxor::Encode(data, 0, 1000)) << "switched off, even a bad range is left alone";
  EXPECT_EQ(data, plain);

  Chlxor::SetValid(true);
  Chlxor::Encode(data, 0, End(data));
  EXPECT_NE(data, plain);
}

TEST_F(ChlxorTest, BadRangesFailOrDoNothingWithoutTouchingBytes) {
  const Bytes plain = Noise(16, 5);
  Bytes data = plain;
  // For 16 bytes the largest end is 16; 17 is the first one refused.
  EXPECT_THROW(Chlxor::Encode(data, 2, 17), std::out_of_range);
  EXPECT_THROW(Chlxor::Decode(data, 0, 1000), std::out_of_range);
  EXPECT_EQ(data, plain) << "the range is checked before any byte changes";
  Chlxor::Encode(data, 9, 9);
  Chlxor::Encode(data, 20, 10);  // offset >= len: nothing, even past the end
  EXPECT_EQ(data, plain);
}

TEST_F(ChlxorTest, ReKeyingDependsOnlyOnTheKey) {
  const Bytes plain = Noise(1000, 9);
  const Bytes withDefault = Encoded(plain);
  // ChangeSbox has to start from the reset table each time. Were the key mixed into the current
  // table instead, the second call below would change the result again.
  Chlxor::ChangeSbox(0x01020304u);
  const Table once = Chlxor::xorsub();
  EXPECT_NE(Encoded(plain), withDefault) << "a new key changes the keystream";
  Chlxor::ChangeSbox(0x01020304u);
  EXPECT_EQ(Chlxor::xorsub(), once) << "applying a key twice is the same as once";
  Chlxor::SetXorsub(Noise(Chlxor::kTableSize, 1));
  Chlxor::ChangeSbox(0x01020304u);
  EXPECT_EQ(Chlxor::xorsub(), once) << "whatever the table was before";

  Chlxor::ChangeSbox(0);
  EXPECT_EQ(Chlxor::xorsub(), Chlxor::ResetTable()) << "key 0 XORs nothing";
  // Keyed first so that ReSet has something to undo; after key 0 the table already equals the
  // reset one.
  Chlxor::ChangeSbox(CipherSettings::kDefaultBuiltInKey);
  Chlxor::ReSet();
  EXPECT_EQ(Chlxor::xorsub(), Chlxor::ResetTable());
}

TEST_F(ChlxorTest, InitUsesTheConfiguredKey) {
  CipherSettings::Current().builtInKey = 0xDEADBEEFu;
  Chlxor::Init();
  // Copied out before the table is keyed again, because ChangeSbox below replaces what Init made.
  const Table viaInit = Chlxor::xorsub();
  // The settings object is shared, so the default goes back as soon as Init has used the other
  // key; later cases would otherwise see it.
  CipherSettings::Current().builtInKey = CipherSettings::kDefaultBuiltInKey;
  Chlxor::ChangeSbox(0xDEADBEEFu);
  EXPECT_EQ(viaInit, Chlxor::xorsub());
}

TEST_F(ChlxorTest, ReplacedTableDrivesTheKeystream) {
  const Bytes custom = Noise(Chlxor::kTableSize, 21);
  ASSERT_TRUE(Chlxor::SetXorsub(custom));
  Table table;
  std::copy(custom.begin(), custom.end(), table.begin());
  EXPECT_EQ(Chlxor::xorsub(), table);
  // 70,000 bytes pass the 65,536-byte period, so the custom table is also tried across the wrap.
  const Bytes plain = Noise(70000, 4);
  Bytes expected = plain;
  ReferenceApply(table, expected, 0, plain.size());
  EXPECT_EQ(Encoded(plain), expected);

  std::vector<std::string> errors;
  // The listener writes to a local vector by reference and has to be removed before that vector
  // goes out of scope.
  int listener = engine::Log::AddListener([&](engine::LogType type, std::string_view message) {
    if (type == engine::LogType::Error) errors.emplace_back(message);
  });
  EXPECT_FALSE(Chlxor::SetXorsub(Noise(10, 1)));
  engine::Log::RemoveListener(listener);
  EXPECT_EQ(errors, (std::vector<std::string>{"Chlxor.xorsub must be 512 bytes, not 10"}));
  EXPECT_EQ(Chlxor::xorsub(), table) << "a refused table leaves the current one in force";
}

// The receive thread deciphers frames while the main thread enciphers and
// deciphers a script file: every call keeps its own position.
TEST_F(ChlxorTest, OverlappingCallsOnTwoThreadsMatchSingleThreaded) {
  std::vector<Bytes> frames, expected;
  for (std::uint32_t i = 0; i < 8; ++i) {
    frames.push_back(Noise(100 + 977 * i, i + 1));
    // Worked out on one thread before the other starts, so the expected bytes do not depend on the
    // overlap under test.
    expected.push_back(frames.back());
    Chlxor::Decode(expected.back(), 2, End(expected.back()));
  }
  const Bytes script = Noise(Chlxor::kPeriod + 500, 99);
  Bytes scriptExpected = script;
  Chlxor::DecodeAll(scriptExpected);

  // Plain integers are enough: one thread writes each counter, and frameMismatches is read only
  // after join.
  int frameMismatches = 0, scriptMismatches = 0, scriptRounds = 0;
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    for (int round = 0; round < 500; ++round)
      for (std::size_t i = 0; i < frames.size(); ++i) {
        Bytes f = frames[i];
        Chlxor::Decode(f, 2, End(f));
        frameMismatches += f != expected[i];
      }
    done = true;
  });
  // Runs at least one round even when the receiver has finished before the loop begins.
  for (; !done || scriptRounds == 0; ++scriptRounds) {
    Bytes s = script;
    Chlxor::DecodeAll(s);
    scriptMismatches += s != scriptExpected;
    // Enciphering what was just deciphered has to give back the script, so each round checks both
    // directions.
    Chlxor::Encode(s, 0, End(s));
    scriptMismatches += s != script;
  }
  receiver.join();
  EXPECT_EQ(frameMismatches, 0);
  EXPECT_EQ(scriptMismatches, 0);
}

// Re-keying between calls is allowed to land anywhere, but a call sees one
// table from its first byte to its last.
TEST_F(ChlxorTest, ReKeyingNeverTearsARunningCall) {
  constexpr std::uint32_t kKeyA = 0x11111111u, kKeyB = 0x9ABCDEF0u;
  const Bytes plain = Noise(Chlxor::kPeriod + 4096, 17);
  Chlxor::ChangeSbox(kKeyA);
  // Made with Encode yet compared with Decode's output below: both XOR the same keystream, so they
  // give the same bytes for the same input.
  const Bytes underA = Encoded(plain);
  Chlxor::ChangeSbox(kKeyB);
  const Bytes underB = Encoded(plain);

  int torn = 0, calls = 0;
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    // Deciphers for as long as the keys change, so its calls meet re-keys.
    for (; !done || calls == 0; ++calls) {
      Bytes b = plain;
      Chlxor::Decode(b, 0, End(b));
      // A call that switched tables midway would match A for its first bytes and B for the rest,
      // and so equal neither whole result.
      torn += b != underA && b != underB;
    }
  });
  for (int round = 0; round < 500; ++round) Chlxor::ChangeSbox(round % 2 ? kKeyA : kKeyB);
  done = true;
  receiver.join();
  EXPECT_EQ(torn, 0);
}

// No fixture: this runs in a fresh process, before anything keyed the table.
// Every thread that ever enciphered has a say in when a re-key may reuse a
// table; one that has ended must not hold it up, and a re-key must never
// change a table under a call in progress on any of the others.
TEST_F(ChlxorTest, ThreadsThatComeAndGoNeitherBlockNorTearAReKey) {
  const Bytes plain = Noise(3000, 5);
  for (int round = 0; round < 20; ++round) {
    const std::uint32_t key = 0x1000u + static_cast<std::uint32_t>(round);
    Chlxor::ChangeSbox(key);
    const Bytes expected = Encoded(plain);
    std::vector<std::thread> threads;
    std::atomic<int> torn{0};
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 50; ++i) torn += Encoded(plain) != expected;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(torn, 0);
  }
  Chlxor::ChangeSbox(CipherSettings::kDefaultBuiltInKey);
  EXPECT_EQ(Encoded(Bytes(8, 0))[0], Chlxor::xorsub()[0] ^ Chlxor::xorsub()[256]);
}

// A hold keeps its thread's calls on one table: a re-key on another thread
// waits for it to end, and the calls made meanwhile use the old key.
TEST_F(ChlxorTest, AReKeyWaitsForAHold) {
  const Bytes plain = Noise(500, 8);
  const Bytes underDefault = Encoded(plain);
  std::atomic<bool> started{false}, done{false};
  std::thread rekey;
  {
    const Chlxor::Hold hold;
    rekey = std::thread([&] {
      started = true;
      Chlxor::ChangeSbox(0x5555AAAAu);
      done = true;
    });
    while (!started) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) {
      EXPECT_EQ(Encoded(plain), underDefault);
      std::this_thread::yield();
    }
    EXPECT_FALSE(done);
  }
  rekey.join();
  EXPECT_NE(Encoded(plain), underDefault);
}

// No fixture: this runs in a fresh process, before anything keyed the table.
TEST(ChlxorStart, TableIsZeroAndSwitchedOnBeforeTheFirstReSet) {
#ifdef HOLMFAST_EMULATOR
  // The binary cannot be re-run from inside the emulator; ctest runs every
  // case in a process of its own, so a fork of this one is as new.
  GTEST_FLAG_SET(death_test_style, "fast");
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs the binary, so the state is new
#endif
  // The child reports through its exit code, as its memory is lost to the parent. A table of zeros
  // XORs nothing, so the data stays as it was although the cipher is switched on.
  EXPECT_EXIT(
      {
        const Bytes plain = Noise(300, 2);
        Bytes data = plain;
        Chlxor::Encode(data, 0, End(data));
        const bool fresh = Chlxor::valid() && Chlxor::xorsub() == Table{} && data == plain;
        std::exit(fresh ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ChlxorSettings, ParsesDecimalAndHexKeysOnly) {
  // The whole text has to be the number. strtoul would accept the signs and the leading space
  // refused here. 4294967295 is the largest 32-bit value and 4294967296 the first that does not
  // fit.
  const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
      {"0", 0u},
      {"1223796691", 0x48F1A7D3u},
      {"4294967295", 0xFFFFFFFFu},
      {"0x48F1A7D3", 0x48F1A7D3u},
      {"0Xdeadbeef", 0xDEADBEEFu},
      {"4294967296", std::nullopt},  // overflow
      {"0x100000000", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"12abc", std::nullopt},
      {"0x-1", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CipherSettings::ParseKey(text), expected) << '"' << text << '"';
}

TEST(ChlxorSettings, EnvironmentOverridesTheDefaultKey) {
  ::setenv(CipherSettings::kKeyVariable, "0x00C0FFEE", 1);
  // The variable is read at each call, so the three states, a good value, a bad one and none, can
  // be tried in a row.
  EXPECT_EQ(CipherSettings::FromEnvironment().builtInKey, 0x00C0FFEEu);

  std::vector<std::string> warnings;
  int listener = engine::Log::AddListener([&](engine::LogType type, std::string_view message) {
    if (type == engine::LogType::Warning) warnings.emplace_back(message);
  });
  ::setenv(CipherSettings::kKeyVariable, "secret", 1);
  // A bad value does not stop the start: it costs one warning, and the default key is used.
  EXPECT_EQ(CipherSettings::FromEnvironment().builtInKey, CipherSettings::kDefaultBuiltInKey);
  engine::Log::RemoveListener(listener);
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "HOLMFAST_CIPHER_KEY is not a 32-bit number: \"secret\"; the default cipher key stays in force"}));

  ::unsetenv(CipherSettings::kKeyVariable);
  EXPECT_EQ(CipherSettings::FromEnvironment().builtInKey, CipherSettings::kDefaultBuiltInKey);
}

}  // namespace
