/*
 * Exercises the file helpers and the LZMA and Base64 text helpers on real temporary folders and
 * in-memory bytes. Each group checks the result together with the error log, because callers get
 * only a false, null or empty result while the reason goes to the log. The file tests also look
 * for left-over temporary files. The compression tests build their input with the library's own
 * compressor and a small OpenSSL encoder.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "patch/Lzma.h"
#include "script/UtilGeneral.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using engine::LogType;
namespace Util = Holmfast::Util;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

class UtilGeneralFilesTest : public testing_support::EngineFixture {
 protected:
  // What a folder holds, so that a left-over temporary file shows.
  std::vector<std::string> Names(const std::string& folder) const {
    // Directory iteration has no specified order, so the names are sorted before they are
    // compared.
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempDir dir;
};

TEST_F(UtilGeneralFilesTest, CreateFileWritesAndReplacesWholeFiles) {
  std::string path = dir / "note.txt";
  EXPECT_TRUE(Util::CreateFile(path, "first, longer content"));
  // The second content is shorter than the first, so overwriting in place without cutting the file
  // would leave old bytes behind.
  EXPECT_TRUE(Util::CreateFile(path, "二"));
  EXPECT_EQ(dir.Read("note.txt"), "二");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"note.txt"});
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

TEST_F(UtilGeneralFilesTest, CreateFileFailureIsFalseWithTheReason) {
  // The parent folder is absent and CreateFile does not make it, unlike CopyFile, which creates
  // the folders of its destination.
  EXPECT_FALSE(Util::CreateFile(dir / "missing/note.txt", "x"));
  auto errors = Messages(LogType::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("No such file or directory"), std::string::npos) << errors[0];
}

TEST_F(UtilGeneralFilesTest, CopyFile) {
  // Each row gives the state before the call, then the expected result, the destination's content
  // and whether one error is logged. A missing source returns false silently, whereas a refused
  // overwrite returns false with an error and keeps the old content.
  const struct {
    const char* name;
    bool sourceExists;
    bool destExists;
    const char* dest;  // below the folder
    bool overwrite;
    bool copied;
    const char* destAfter;  // nullptr: no file
    bool error;
  } cases[] = {
      {"missing source does nothing", false, false, "out.txt", true, false, nullptr, false},
      {"into a folder that does not exist yet", true, false, "a/b/c/out.txt", false, true, "source", false},
      {"existing dest without overwrite is refused", true, true, "out.txt", false, false, "old", true},
      {"existing dest with overwrite is replaced", true, true, "out.txt", true, true, "source", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each row keeps one case's output from becoming the next one's existing
    // destination.
    TempDir work;
    log.clear();
    std::string source = work / "in.txt";
    if (c.sourceExists) work.Write("in.txt", "source");
    if (c.destExists) work.Write(c.dest, "old");
    std::string dest = work / c.dest;
    EXPECT_EQ(Util::CopyFile(source, dest, c.overwrite), c.copied);
    if (c.destAfter) {
      EXPECT_EQ(work.Read(c.dest), c.destAfter);
    } else {
      EXPECT_FALSE(fs::exists(dest));
    }
    EXPECT_EQ(Messages(LogType::Error).size(), c.error ? 1u : 0u);
    // The search is recursive because a temporary file could also lie in the folders created for
    // "a/b/c/out.txt".
    for (auto& entry : fs::recursive_directory_iterator(work.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "no temporary file left";
  }
}

TEST_F(UtilGeneralFilesTest, DelFileAndLoadFile) {
  std::string path = dir.Write("a.txt", "\xEF\xBB\xBF{\"k\":\"值\"}");
  EXPECT_EQ(Util::LoadFile(path), "{\"k\":\"值\"}") << "the byte-order mark is no part of the text";
  Util::DelFile(path);
  EXPECT_FALSE(fs::exists(path));
  Util::DelFile(path);  // gone already: nothing to do
  // A missing file reads as empty text, the same result as an empty file, and logs no error.
  EXPECT_EQ(Util::LoadFile(path), "");
  EXPECT_EQ(Util::LoadFile(dir.path()), "") << "a folder cannot be read as a file";
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

// ---- compression ----

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  // Base64 turns each started group of 3 bytes into 4 characters, and EVP_EncodeBlock also writes
  // a closing NUL. For 5 bytes this reserves 4 * (7 / 3) + 1 = 9; the returned length is 8, so the
  // resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class UtilGeneralCompressionTest : public testing_support::EngineFixture {};

TEST_F(UtilGeneralCompressionTest, CompressAndDecompressRoundTrip) {
  // The empty text must still give a stream with a header, as the check of its first byte shows.
  // The long run covers input that is far larger than its compressed form.
  for (std::string text : {std::string(), std::string("abc"), std::string(100000, 'z')}) {
    auto raw = std::make_shared<engine::ByteArray>(Bytes(text));
    engine::ByteArrayPtr zipped = Util::Compress(raw);
    ASSERT_TRUE(zipped);
    EXPECT_EQ(zipped->at(0), Holmfast::lzma_form::kPropertiesByte);
    engine::ByteArrayPtr back = Util::Decompress(zipped);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *raw);
  }
  EXPECT_TRUE(Messages(LogType::Error).empty());
}

TEST_F(UtilGeneralCompressionTest, AbsentOrBadInputGivesNothing) {
  EXPECT_EQ(Util::Compress(nullptr), nullptr);
  EXPECT_EQ(Util::Decompress(nullptr), nullptr);
  EXPECT_TRUE(log.empty());
  // Present but malformed bytes log one error, while the null inputs above leave the whole log
  // empty.
  EXPECT_EQ(Util::Decompress(std::make_shared<engine::ByteArray>(Bytes("not an lzma stream"))), nullptr);
  EXPECT_EQ(Messages(LogType::Error).size(), 1u);
}

TEST_F(UtilGeneralCompressionTest, DecompressBase64ToString) {
  auto zip = [](std::string_view s) { return Holmfast::LZMAHelper::Compress(Bytes(s)); };
  std::string good = Base64(zip("你好, world"));
  // A line break inside the text is skipped by the decoder, but the "-" in a later case is
  // refused.
  std::string wrapped = good.substr(0, 8) + "\r\n" + good.substr(8);
  // 0xC3 opens a two-byte UTF-8 sequence and 0x28 is no continuation byte, so decoding and
  // unpacking succeed and only the text check can fail.
  std::string notUtf8 = Base64(zip("\xC3\x28 broken"));
  // The error rows fail at different stages: at the Base64 text, at the LZMA stream or at the
  // UTF-8 check. Cutting one character leaves a length that is no multiple of 4. Absent and empty
  // input give empty text without an error.
  const struct {
    const char* name;
    std::optional<std::string> in;
    std::string out;
    bool error;
  } cases[] = {
      {"text", good, "你好, world", false},
      {"text across lines", wrapped, "你好, world", false},
      {"empty", std::string(), "", false},
      {"absent", std::nullopt, "", false},
      {"not Base64", std::string("not base64!"), "", true},
      {"a stray character", good.substr(0, 8) + "-" + good.substr(8), "", true},
      {"cut short", good.substr(0, good.size() - 1), "", true},
      {"Base64 of no LZMA stream", Base64(Bytes("plain")), "", true},
      {"not UTF-8 inside", notUtf8, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    EXPECT_EQ(Util::DecompressBase64ToString(c.in), c.out);
    auto errors = Messages(LogType::Error);
    EXPECT_EQ(errors.size(), c.error ? 1u : 0u);
    if (c.error && !errors.empty()) {
      // Finding the prefix at position 0 means that the message starts with it.
      EXPECT_EQ(errors[0].rfind("DecompressBase64ToString: ", 0), 0u) << errors[0];
    }
  }
}

}  // namespace
