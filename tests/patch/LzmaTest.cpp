/*
 * Exercises LZMA compression and decompression in memory and between files: round trips, damaged
 * input, progress counts, exchange with the xz program and the ceiling on in-memory output.
 * ZipInterface reports failure as an absent result plus one logged error, while the LZMAHelper
 * file functions throw LzmaError, and both routes are covered. Helpers build repeatable input and
 * rewrite the length field in the 13-byte header, which is how many cases steer the decoder. The
 * xz tests need that program on the path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/io/Files.h"
#include "patch/Lzma.h"
#include "patch/ZipInterface.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace Holmfast;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Text-like runs mixed with noise, so the coder meets both literals and matches.
Bytes Sample(std::size_t size, unsigned seed = 1) {
  // The standard fixes the sequence mt19937 gives for a seed, so a size and seed yield the same
  // bytes on every run.
  std::mt19937 random(seed);
  const std::string words[] = {"patch ", "archive ", "holmfast ", "lua ", "\n"};
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    // About one step in four adds a random byte; the others add a whole word.
    if (random() % 4 == 0) {
      out.push_back(static_cast<std::uint8_t>(random()));
    } else {
      const auto& w = words[random() % 5];
      out.insert(out.end(), w.begin(), w.end());
    }
  }
  // The last word may overshoot, so the surplus is cut to give exactly `size` bytes.
  out.resize(size);
  return out;
}

// The stream closes on return, so a shell command or ReadFile that follows sees the whole content.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
Bytes ReadFile(const std::string& path) { return engine::files::ReadBytes(path).value(); }

// ASSERT_EQ returns from this helper only: the calling test is marked failed but carries on with
// its next line.
void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

std::uint64_t LengthField(const Bytes& b) { return LzmaHeader::Parse(b).value().length; }
// Takes a copy, swaps the length in its header and leaves the stream after byte 13 as it was. The
// input must hold a full header, since value() throws when Parse finds none.
Bytes WithLength(Bytes b, std::uint64_t length) {
  LzmaHeader header = LzmaHeader::Parse(b).value();
  header.length = length;
  const auto bytes = header.Write();
  std::copy(bytes.begin(), bytes.end(), b.begin());
  return b;
}

class LzmaTest : public testing_support::EngineFixture {
 protected:
  TempDir tmp;
};

TEST_F(LzmaTest, HeaderCarriesTheFixedPropertiesAndTheLength) {
  Bytes input = Sample(1000);
  Bytes packed = ZipInterface::CompressBytes(input).value();
  ASSERT_GT(packed.size(), 13u);
  // 0x5D is 93 = (2 * 5 + 0) * 9 + 3, that is pb 2, lp 0, lc 3. The next four bytes are the
  // dictionary size, lowest byte first: 0x00400000, or 4 MiB.
  EXPECT_EQ(Bytes(packed.begin(), packed.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x40, 0x00}));
  EXPECT_EQ(LengthField(packed), 1000u);
}

TEST_F(LzmaTest, RoundTripsExactly) {
  // The sizes aim at different paths: noise offers the coder hardly any matches, 5 MiB exceeds the
  // 4 MiB dictionary so that early data falls out of reach, and zeros give the longest runs.
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"text and noise", Sample(100000)},
      {"noise only", [] {
         std::mt19937 r(7);
         Bytes b(300000);
         for (auto& x : b) x = static_cast<std::uint8_t>(r());
         return b;
       }()},
      {"above the dictionary", Sample(5 << 20, 3)},
      {"zeros", Bytes(2 << 20, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto packed = ZipInterface::CompressBytes(c.input);
    ASSERT_TRUE(packed);
    auto unpacked = ZipInterface::DecompressBytes(*packed);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked->size(), c.input.size());
    EXPECT_TRUE(*unpacked == c.input);
  }
  EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

TEST_F(LzmaTest, EmptyInputIsHeaderPlusMinimalStream) {
  Bytes packed = ZipInterface::CompressBytes(Bytes{}).value();
  EXPECT_EQ(LengthField(packed), 0u);
  EXPECT_EQ(packed.size(), 13u + 5u);  // the range coder's flush
  EXPECT_EQ(ZipInterface::DecompressBytes(packed).value(), Bytes{});
}

TEST_F(LzmaTest, StreamHasNoEndMarker) {
  // Read as "length unknown", a stream needs its end marker; ours has none.
  Bytes packed = ZipInterface::CompressBytes(Sample(5000)).value();
  // The decoder now ignores the 5000 it could have stopped at and looks for a marker, so it runs
  // off the end of the stream.
  EXPECT_FALSE(ZipInterface::DecompressBytes(WithLength(packed, lzma_form::kUnknownLength)));
}

TEST_F(LzmaTest, DamagedInputGivesAbsentAndAnError) {
  const Bytes input = Sample(200000);
  const Bytes good = ZipInterface::CompressBytes(input).value();
  auto withByte = [](Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
  };
  // Bad headers are caught at different points. 225 is one above the largest properties byte, 224;
  // 13 is in range but splits into lc 4 and lp 1, whose sum is 5. A length 1000 too large looks
  // plausible and fails only when the stream runs out, whereas 2^40 is refused as impossible for a
  // stream of that size.
  struct Case {
    const char* name;
    Bytes data;
    const char* message;
  } cases[] = {
      {"empty", {}, "LZMA: 0 bytes are shorter than the 13-byte header"},
      {"header cut", Bytes(good.begin(), good.begin() + 12), "LZMA: 12 bytes are shorter than the 13-byte header"},
      {"properties out of range", withByte(good, 0, 225), "LZMA: bad properties byte 225"},
      {"lc + lp above 4", withByte(good, 0, (0 * 5 + 1) * 9 + 4), "LZMA: unsupported properties lc 4, lp 1"},
      {"stream cut", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
       "LZMA: stream ends before its recorded length"},
      {"length longer than the stream holds", WithLength(good, input.size() + 1000),
       "LZMA: stream ends before its recorded length"},
      {"length no stream of that size could give", WithLength(good, std::uint64_t{1} << 40),
       "LZMA: recorded length 1099511627776 cannot come from a stream of"},
      {"negative length", WithLength(good, std::uint64_t{1} << 63), "LZMA: negative length in the header"},
      {"garbage stream", [&] {
         Bytes b(good.begin(), good.begin() + 13);
         b.resize(4000, 0xA5);
         return b;
       }(),
       "LZMA: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the log per case makes the count below mean one error for this input, not a running
    // total.
    log.clear();
    EXPECT_FALSE(ZipInterface::DecompressBytes(c.data));
    auto errors = Messages(engine::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(c.message)) << errors[0];
  }
}

TEST_F(LzmaTest, ProgressEndsAtTheFullCounts) {
  const Bytes input = Sample(1 << 20);
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  // The sink hands its key and number on to the callback, which ignores them here and keeps the
  // two byte counts.
  CodeProgress sink("k", 2, [&](const std::string&, int, std::int64_t in, std::int64_t out) { seen.emplace_back(in, out); });
  Bytes packed = ZipInterface::CompressBytes(input, &sink).value();
  ASSERT_FALSE(seen.empty());
  // Pairs compare by input count first and by output count when those are equal.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back().first, static_cast<std::int64_t>(input.size()));
  // The output count covers the stream alone, so the 13 header bytes are taken off the packed
  // size.
  EXPECT_EQ(seen.back().second, static_cast<std::int64_t>(packed.size() - 13));

  seen.clear();
  ZipInterface::DecompressBytes(packed, &sink);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back().second, static_cast<std::int64_t>(input.size()));
}

TEST_F(LzmaTest, FileFormsReplaceTheTargetOnlyOnSuccess) {
  const Bytes input = Sample(300000);
  WriteFile(tmp / "in.upk", input);
  // The return value is the number of bytes read, not the compressed size.
  EXPECT_EQ(LZMAHelper::CompressFile(tmp / "in.upk", tmp / "in.upkl"), 300000);
  EXPECT_EQ(ReadFile(tmp / "in.upkl"), ZipInterface::CompressBytes(input).value());

  tmp.Write("out.upk", "old");
  LZMAHelper::DecompressFile(tmp / "in.upkl", tmp / "out.upk");
  EXPECT_TRUE(ReadFile(tmp / "out.upk") == input);

  Bytes cut = ReadFile(tmp / "in.upkl");
  cut.resize(cut.size() / 2);
  WriteFile(tmp / "cut.upkl", cut);
  tmp.Write("out2.upk", "old");
  // Half a stream fails in both forms, from a file and from memory. The old content of out2.upk
  // must survive both, so the target may be replaced only after decoding has finished.
  EXPECT_THROW(LZMAHelper::DecompressFile(tmp / "cut.upkl", tmp / "out2.upk"), LzmaError);
  EXPECT_THROW(LZMAHelper::DecompressToFile(cut, tmp / "out2.upk"), LzmaError);
  EXPECT_EQ(tmp.Read("out2.upk"), "old");
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path())) ++files;
  EXPECT_EQ(files, 5u);  // in.upk in.upkl out.upk cut.upkl out2.upk: nothing left beside
}

TEST_F(LzmaTest, XzDecompressesOurFiles) {
  // Zero and one byte cover the shortest streams, which an independent decoder must accept as
  // well.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2000000}}) {
    SCOPED_TRACE(size);
    const Bytes input = Sample(size, 11);
    WriteFile(tmp / "ours.lzma", ZipInterface::CompressBytes(input).value());
    Shell("xz --format=lzma --decompress --stdout '" + (tmp / "ours.lzma") + "' > '" + (tmp / "back") + "'");
    EXPECT_TRUE(ReadFile(tmp / "back") == input);
  }
}

TEST_F(LzmaTest, WeReadFilesOfXz) {
  const Bytes input = Sample(400000, 5);
  WriteFile(tmp / "plain", input);
  // The options vary the header: lc=1 with lp=3 sits exactly at the limit of 4 for their sum, and
  // dict=64KiB is far below the dictionary we write.
  for (const char* options : {"", "-0", "-9", "--lzma1=preset=6,lc=1,lp=3,pb=0", "--lzma1=preset=1,dict=64KiB"}) {
    SCOPED_TRACE(options);
    Shell(std::string("xz --format=lzma --stdout ") + options + " '" + (tmp / "plain") + "' > '" + (tmp / "xz.lzma") + "'");
    Bytes packed = ReadFile(tmp / "xz.lzma");
    EXPECT_EQ(LengthField(packed), lzma_form::kUnknownLength);
    EXPECT_TRUE(ZipInterface::DecompressBytes(packed).value() == input);
    LZMAHelper::DecompressFile(tmp / "xz.lzma", tmp / "back");
    EXPECT_TRUE(ReadFile(tmp / "back") == input);
    // The length may also be recorded while the end marker stays.
    EXPECT_TRUE(ZipInterface::DecompressBytes(WithLength(packed, input.size())).value() == input);
  }
}

TEST_F(LzmaTest, LengthBoundAdmitsTheBestCompressionThereIs) {
  // Zeros at the strongest settings come closest to the coder's limit.
  const Bytes zeros(32 << 20, 0);
  WriteFile(tmp / "zeros", zeros);
  Shell("xz --format=lzma -9e --stdout '" + (tmp / "zeros") + "' > '" + (tmp / "zeros.lzma") + "'");
  Bytes packed = WithLength(ReadFile(tmp / "zeros.lzma"), zeros.size());
  // If the bound came out below 32 MiB, the decode below would be refused as an impossible length
  // although the file is genuine.
  EXPECT_GE(lzma_form::MaxLengthFor(packed.size() - 13), zeros.size());
  EXPECT_EQ(ZipInterface::DecompressBytes(packed).value().size(), zeros.size());
}

TEST_F(LzmaTest, InMemoryDecodeStopsAtItsCeilingWhileFilesStream) {
  const Bytes zeros(2 << 20, 0);
  WriteFile(tmp / "zeros", zeros);
  // xz writes an unknown length and an end marker: only the output can tell.
  Shell("xz --format=lzma --stdout '" + (tmp / "zeros") + "' > '" + (tmp / "zeros.lzma") + "'");
  const Bytes unknownLength = ReadFile(tmp / "zeros.lzma");
  const Bytes knownLength = LZMAHelper::Compress(zeros);
  // The ceiling is a static member, so it applies to every in-memory decode from here on. At 1 MiB
  // it is half of what both inputs expand to.
  LZMAHelper::maxDecodedBytes = 1 << 20;
  for (const Bytes* packed : {&unknownLength, &knownLength}) {
    log.clear();
    EXPECT_FALSE(ZipInterface::DecompressBytes(*packed));
    ASSERT_EQ(Messages(engine::LogType::Error).size(), 1u);
    EXPECT_NE(Messages(engine::LogType::Error)[0].find("above the in-memory ceiling of 1048576 bytes"),
              std::string::npos);
  }
  LZMAHelper::DecompressToFile(knownLength, tmp / "out");
  EXPECT_EQ(fs::file_size(tmp / "out"), zeros.size()) << "the file form has no ceiling";
  // The limit is inclusive: 2 MiB of output passes a ceiling of 2 MiB.
  LZMAHelper::maxDecodedBytes = zeros.size();
  EXPECT_EQ(ZipInterface::DecompressBytes(unknownLength).value(), zeros) << "exactly at the ceiling is fine";
}

}  // namespace
