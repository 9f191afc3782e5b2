// The protocol's framing as a client's bytes arrive: in pieces, several
// messages at once, and the headers that cannot be read.
#include <gtest/gtest.h>

#include "debugger/DapWire.h"

namespace {
using debugger::DapReader;
using debugger::FrameMessage;

// Feeds the same two messages in pieces of 1 byte, 7 bytes and all at once. Single bytes also
// split the header's end and the two-byte "é". An unfinished message is no error: Next() returns
// nothing and leaves error empty until more bytes come.
TEST(DapWire, MessagesComeOutWholeHoweverTheBytesArrive) {
  const std::string one = FrameMessage({{"seq", 1}, {"command", "initialize"}});
  const std::string two = FrameMessage({{"seq", 2}, {"text", "é \r\n\r\n"}});
  const std::string stream = one + two;
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
    DapReader reader;
    std::vector<nlohmann::json> got;
    std::string error;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.Feed(std::string_view(stream).substr(at, piece));
      while (auto message = reader.Next(error)) got.push_back(*message);
      ASSERT_EQ(error, "");
    }
    ASSERT_EQ(got.size(), 2u) << "pieces of " << piece;
    EXPECT_EQ(got[0]["command"], "initialize");
    EXPECT_EQ(got[1]["text"], "é \r\n\r\n");
  }
}

TEST(DapWire, TheLengthIsFoundAmongOtherHeadersInAnyCase) {
  DapReader reader;
  // The header's name is in lower case and stands second, so neither its case nor its place may
  // matter.
  reader.Feed("Content-Type: application/vscode-jsonrpc\r\ncontent-length: 2\r\n\r\n{}");
  std::string error;
  auto message = reader.Next(error);
  ASSERT_TRUE(message) << error;
  EXPECT_TRUE(message->is_object());
}

// The number must be valid to its last character, and the body must be an object: "[]" is sound
// JSON and still refused.
TEST(DapWire, WhatCannotBeReadIsAnError) {
  const struct {
    const char* bytes;
    const char* error;
  } cases[] = {
      {"Content-Length 2\r\n\r\n{}", "a header line without ':'"},
      {"Content-Type: x\r\n\r\n{}", "a message header without Content-Length"},
      {"Content-Length: 2x\r\n\r\n{}", "a bad Content-Length: 2x"},
      {"Content-Length: 99999999999\r\n\r\n{}", "a bad Content-Length: 99999999999"},
      {"Content-Length: 2\r\n\r\n[]", "a message body that is not a JSON object"},
      {"Content-Length: 3\r\n\r\n{x}", "a message body that is not a JSON object"},
  };
  for (const auto& c : cases) {
    DapReader reader;
    reader.Feed(c.bytes);
    std::string error;
    EXPECT_FALSE(reader.Next(error)) << c.bytes;
    EXPECT_EQ(error, c.error) << c.bytes;
  }
  // With no end of header in sight the reader gives up instead of collecting bytes without limit.
  DapReader endless;
  endless.Feed(std::string(5000, 'x'));
  std::string error;
  EXPECT_FALSE(endless.Next(error));
  EXPECT_EQ(error, "a message header longer than 4096 bytes");
}

TEST(DapWire, AFramedMessageCountsItsBytesNotItsCharacters) {
  // The body has 9 characters but 10 bytes, since "é" takes two in UTF-8.
  EXPECT_EQ(FrameMessage({{"a", "é"}}), "Content-Length: 10\r\n\r\n{\"a\":\"é\"}");
}

}  // namespace
