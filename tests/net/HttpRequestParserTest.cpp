// The patch server's request parser: what it takes, what it refuses and
// with which status, and its bounds.
#include "tools/server/HttpRequestParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {
using Holmfast::HttpRequestParser;
using State = HttpRequestParser::State;

// Holds copies of what one run ended with, since the parser that produced them is local to Parse
// and gone when it returns.
struct Parsed {
  State state;
  int status = 0;  // of a refusal
  Holmfast::HttpRequest request;
};

// Everything fed at once, or a byte at a time with a parse after each.
Parsed Parse(const std::string& bytes, bool trickle = false) {
  HttpRequestParser parser;
  // Starts as incomplete so that the trickle loop is entered; empty input fed that way keeps this
  // value without a parse.
  State state = State::kIncomplete;
  if (trickle) {
    // Stops at the first outcome that is not incomplete. A further Parse after a complete request
    // would start on the next one and lose the result, and a refusal must stand as first given.
    for (std::size_t i = 0; i < bytes.size() && state == State::kIncomplete; ++i) {
      parser.Feed(bytes.substr(i, 1));
      state = parser.Parse();
    }
  } else {
    parser.Feed(bytes);
    state = parser.Parse();
  }
  return {state, parser.refusal().status, parser.request()};
}

// `n` header fields, each of its own name.
std::string Fields(int n) {
  std::string fields;
  // Fields(2) gives "F0: v\r\nF1: v\r\n". The caller adds the empty line that ends the head, and
  // Fields(100) after a Host makes 101 fields.
  for (int i = 0; i < n; ++i) fields += "F" + std::to_string(i) + ": v\r\n";
  return fields;
}

TEST(HttpRequestParser, TakesRequestsAndRefusesWhatIsMalformed) {
  struct Case {
    const char* name;
    // A std::string because the NUL case needs its explicit length of 29: 17 bytes of request
    // line, 8 of "Host: x" with the NUL, 4 of line ends. Built from a plain literal it would stop
    // before the NUL and be merely incomplete.
    std::string head;
    State state;
    int status;
  };
  // 9000 bytes is above 8 KiB (8192), so one run breaks the request line's bound. As a field value
  // one run stays below 16 KiB (16384), so the head case needs two, 18000 bytes.
  const std::string big(9000, 'a');
  // Status 0 stands for "not refused". A carriage return at the very end must wait, as its line
  // feed may still come, while one followed by another byte is refused. An overlong request line
  // gives 414 even where the version is absent, which would otherwise be a 400.
  const Case cases[] = {
      {"plain", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", State::kComplete, 0},
      {"bare line feeds", "GET /a HTTP/1.1\nHost: x\n\n", State::kComplete, 0},
      {"empty lines first", "\r\n\r\nGET /a HTTP/1.1\r\nHost: x\r\n\r\n", State::kComplete, 0},
      {"HTTP/1.0 without a Host", "GET /a HTTP/1.0\r\n\r\n", State::kComplete, 0},
      {"not yet whole", "GET /a HTTP/1.1\r\nHost: x\r\n", State::kIncomplete, 0},
      {"a carriage return at the end, not yet whole", "GET /a HTTP/1.1\r\nHost: x\r\n\r", State::kIncomplete, 0},
      {"HTTP/1.1 without a Host", "GET /a HTTP/1.1\r\n\r\n", State::kRefused, 400},
      {"two Hosts", "GET /a HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", State::kRefused, 400},
      {"no version", "GET /a\r\n\r\n", State::kRefused, 400},
      {"two blanks in the target", "GET /a b HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 400},
      {"HTTP/2.0", "GET /a HTTP/2.0\r\nHost: x\r\n\r\n", State::kRefused, 505},
      {"a method that is not a token", "G(T /a HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 400},
      {"a target that is not a path", "GET a HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 400},
      {"a control character in the target", "GET /a\x01 HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 400},
      {"a bad percent escape", "GET /a%2 HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 400},
      {"a bare carriage return", "GET /a HTTP/1.1\r\nHost: x\ry\r\n\r\n", State::kRefused, 400},
      {"a folded field", "GET /a HTTP/1.1\r\nHost: x\r\n y\r\n\r\n", State::kRefused, 400},
      {"a blank before the colon", "GET /a HTTP/1.1\r\nHost : x\r\n\r\n", State::kRefused, 400},
      {"a NUL in a value", std::string("GET /a HTTP/1.1\r\nHost: x\0\r\n\r\n", 29), State::kRefused, 400},
      {"two Content-Lengths that differ",
       "GET /a HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", State::kRefused, 400},
      {"a Content-Length that is no number", "GET /a HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n",
       State::kRefused, 400},
      {"a target above 8 KiB", "GET /" + big + " HTTP/1.1\r\nHost: x\r\n\r\n", State::kRefused, 414},
      {"a request line above 8 KiB, unfinished", "GET /" + big, State::kRefused, 414},
      {"a request line above 8 KiB without a version", "GET /" + big + "\r\nHost: x\r\n\r\n", State::kRefused, 414},
      {"a head above 16 KiB", "GET /a HTTP/1.1\r\nHost: x\r\nA: " + big + "\r\nB: " + big + "\r\n\r\n", State::kRefused,
       431},
      {"101 fields", "GET /a HTTP/1.1\r\nHost: x\r\n" + Fields(100) + "\r\n", State::kRefused, 431},
  };
  for (const Case& c : cases) {
    // How the bytes are split must not change the outcome, even where the trickled run is refused
    // before the rest of the head has been fed.
    for (bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (trickle ? ", a byte at a time" : ""));
      const Parsed parsed = Parse(c.head, trickle);
      EXPECT_EQ(parsed.state, c.state);
      EXPECT_EQ(parsed.status, c.status);
    }
  }
}

TEST(HttpRequestParser, DecodesThePathAndReadsWhatTheFieldsSay) {
  struct Case {
    const char* target;
    std::string path;
  };
  // The query is cut off before decoding, so "%zz" there does no harm, while a bad escape in the
  // path is refused. Decoding neither resolves ".." nor merges slashes, and "%00" becomes a real
  // NUL, so users of the path receive all of these.
  const Case cases[] = {{"/a%20b/%2e%2E/c", "/a b/../c"}, {"/a?x=%zz", "/a"},
                        {"/%00", std::string("/\0", 2)},  {"http://example.org/p/q?r", "/p/q"},
                        {"HTTP://example.org", "/"},      {"/a/%2f", "/a//"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Parsed parsed = Parse(std::string("GET ") + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(parsed.state, State::kComplete);
    EXPECT_EQ(parsed.request.path, c.path);
  }

  // Field names match whatever their case, blanks and tabs around a value are trimmed, and Close
  // wins over Keep-Alive in the same list.
  Parsed parsed =
      Parse("HEAD /a HTTP/1.1\r\nHOST:  x \r\nRange:\tbytes=0-1\t\r\nConnection: Keep-Alive, Close\r\n\r\n");
  ASSERT_EQ(parsed.state, State::kComplete);
  EXPECT_EQ(parsed.request.method, "HEAD");
  EXPECT_EQ(*parsed.request.Field("host"), "x");
  EXPECT_EQ(*parsed.request.Field("range"), "bytes=0-1");
  EXPECT_FALSE(parsed.request.keepAlive);
  EXPECT_FALSE(parsed.request.hasBody);

  // Without a Connection field the version decides: 1.0 closes, 1.1 stays open.
  EXPECT_FALSE(Parse("GET /a HTTP/1.0\r\n\r\n").request.keepAlive);
  EXPECT_TRUE(Parse("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n").request.keepAlive);
  EXPECT_TRUE(Parse("GET /a HTTP/1.1\r\nHost: x\r\n\r\n").request.keepAlive);
  // No body bytes are fed here: the request is complete at the end of its head, and hasBody comes
  // from the fields alone. A length of 0 counts as no body, and chunked counts without any length.
  EXPECT_TRUE(Parse("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\n").request.hasBody);
  EXPECT_FALSE(Parse("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n").request.hasBody);
  EXPECT_TRUE(Parse("POST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n").request.hasBody);
}

TEST(HttpRequestParser, PipelinedRequestsComeOneAfterAnother) {
  HttpRequestParser parser;
  // The third request is cut inside its target. Each Parse takes one request and leaves the bytes
  // behind it, so "/thr" must survive an incomplete parse and join the "ee" fed later.
  parser.Feed("GET /one HTTP/1.1\r\nHost: x\r\n\r\nGET /two HTTP/1.1\r\nHost: x\r\n\r\nGET /thr");
  ASSERT_EQ(parser.Parse(), State::kComplete);
  EXPECT_EQ(parser.request().path, "/one");
  ASSERT_EQ(parser.Parse(), State::kComplete);
  EXPECT_EQ(parser.request().path, "/two");
  EXPECT_EQ(parser.Parse(), State::kIncomplete);
  EXPECT_FALSE(parser.Empty());
  parser.Feed("ee HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_EQ(parser.Parse(), State::kComplete);
  EXPECT_EQ(parser.request().path, "/three");
  EXPECT_TRUE(parser.Empty());
}

TEST(HttpRequestParser, NeverHoldsMoreThanAHead) {
  HttpRequestParser parser;
  // Twice the bound and without a line feed, so the request line can never end. With no room left,
  // an incomplete result would wait for bytes that cannot be taken in, hence the refusal.
  const std::string flood(HttpRequestParser::kMaxHead * 2, 'a');
  parser.Feed(flood);
  EXPECT_EQ(parser.Room(), 0u);
  EXPECT_EQ(parser.Parse(), State::kRefused);
}

}  // namespace
