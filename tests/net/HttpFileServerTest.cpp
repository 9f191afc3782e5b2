// The patch server's HTTP side against a real HTTP client on loopback, and
// against clients on plain sockets that send what a test says, as slowly as
// it says: ranges, methods, half-closed, kept-alive, slow, idle and
// non-reading connections, and more of them than the server takes.
#include "tools/server/HttpFileServer.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <httplib.h>
#pragma GCC diagnostic pop
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "support/TempDir.h"

namespace {
using Holmfast::HttpFileServer;
namespace fs = std::filesystem;
using testing_support::TempDir;

using Clock = std::chrono::steady_clock;
// Waits measured against this return as soon as their condition holds, so a larger value lengthens
// failing runs only.
constexpr auto kBound = std::chrono::seconds(20);  // for what must happen, however slow the machine

// An answer as a client reads it.
struct Reply {
  int status = 0;  // 0: none came
  std::map<std::string, std::string> fields;  // names in lower case
  std::string body;
  // Looks up a field by its lower-case name, the form ReadAnswer stores. An absent field gives "",
  // so comparing with "" is how the tests state that a field was not sent.
  std::string Field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? "" : it->second;
  }
};

// A client on a plain socket; every wait is bounded.
class RawClient {
 public:
  // With `receiveBuffer`, the socket takes in about that many bytes the
  // test does not read, and then the server's writes wait.
  explicit RawClient(std::uint16_t port, int receiveBuffer = 0) : socket_(io_) {
    // The socket is opened apart from connect so that the buffer size can be set in between. TCP
    // agrees on its window scaling during the handshake, so the size has to be known by then.
    socket_.open(asio::ip::tcp::v4());
    if (receiveBuffer > 0) socket_.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
    socket_.connect({asio::ip::address_v4::loopback(), port});
  }

  // A failed write is not reported here. It shows later, as status 0 from ReadAnswer or as true
  // from ClosedByServer.
  void Send(std::string_view bytes) {
    std::error_code ignored;  // a server that has closed is what some tests wait for
    asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ignored);
  }
  // Ends only the sending half. The server reads an end of stream, while answers can still arrive
  // on this socket.
  void ShutdownSend() {
    std::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
  }

  // The next answer whole (no body for a HEAD), or status 0.
  Reply ReadAnswer(bool head = false) {
    // One deadline covers the head and the body together, so an answer that arrives in small
    // pieces cannot extend it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::size_t end;
    // The buffer is searched before anything is read. An answer that arrived together with the
    // previous one is therefore returned without touching the socket.
    while ((end = received_.find("\r\n\r\n")) == std::string::npos)
      if (!ReadSome(deadline)) return {};
    Reply reply;
    std::size_t at = received_.find("\r\n");
    // "HTTP/1.1 " is nine characters, so the three digits of the status start at index 9.
    reply.status = std::stoi(received_.substr(9, 3));
    // `at` stands on the line break before a field, and `end` on the one that closes the last
    // field. For "HTTP/1.1 200 OK", then "Allow: GET", then the blank line, `at` starts at 15 and
    // `end` is 27. The name is the 5 characters from 17, the value the 3 from 24, and then `at`
    // becomes 27 and the loop stops. Exactly one space after the colon is assumed, and a repeated
    // field keeps its last value.
    while (at < end) {
      const std::size_t next = received_.find("\r\n", at + 2), colon = received_.find(':', at);
      std::string name = received_.substr(at + 2, colon - at - 2);
      // std::tolower is undefined for negative values other than EOF, and a plain char may be
      // negative, hence the cast to unsigned char first.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      reply.fields[name] = received_.substr(colon + 2, next - colon - 2);
      at = next;
    }
    // The answer to a HEAD names a length but no body follows, so waiting for one would run into
    // the deadline. A missing length counts as 0, which means a body without Content-Length is not
    // collected.
    const std::size_t length = head ? 0 : std::stoul(reply.Field("content-length").empty() ? "0" : reply.Field("content-length"));
    while (received_.size() < end + 4 + length)
      if (!ReadSome(deadline)) return {};
    reply.body = received_.substr(end + 4, length);
    // Removes just this answer. Bytes of a following one stay at the front of the buffer, where
    // the next call expects a status line.
    received_.erase(0, end + 4 + length);
    return reply;
  }

  // Whether the server closed the connection within the bound; what it sent
  // meanwhile is dropped.
  bool ClosedByServer() {
    // ReadSome returns false both at the end of the connection and at the deadline, so the result
    // is taken from `ended_`. If an earlier read already met the end, this returns true at once.
    const auto deadline = Clock::now() + kBound;
    while (ReadSome(deadline)) received_.clear();
    return ended_;
  }

 private:
  // One read before the deadline; false when the connection ended or time ran out.
  bool ReadSome(Clock::time_point deadline) {
    // Recomputed for each read, so repeated reads share the caller's deadline instead of each
    // getting a fresh wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd readable{socket_.native_handle(), POLLIN, 0};
    // The check for time left must come before poll, because a negative timeout makes poll wait
    // without limit. A hangup also makes poll return 1, and recv below then tells how the
    // connection ended.
    if (ended_ || left <= 0 || poll(&readable, 1, static_cast<int>(left)) != 1) return false;
    char chunk[65536];
    const ssize_t n = ::recv(socket_.native_handle(), chunk, sizeof chunk, 0);
    // 0 is an orderly close and a negative result an error such as a reset. Both count as the
    // connection having ended.
    if (n <= 0) {
      ended_ = true;
      return false;
    }
    received_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  // Declared before `socket_`, which is built on it and must be destroyed before it.
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  // Bytes received but not yet handed out by ReadAnswer. Between its successful calls the buffer
  // starts at the beginning of an answer or is empty.
  std::string received_;
  // Once set it stays set, and ReadSome no longer touches the socket.
  bool ended_ = false;
};

// `more` holds whole field lines, each with its own line break, since the last "\r\n" here is the
// blank line that ends the head. No Connection field is sent, so under HTTP/1.1 the connection
// stays open by default.
std::string Get(const std::string& path, const std::string& more = "") {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n";
}

class HttpFileServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The seed is fixed and the standard defines this generator's output, so the bytes are the
    // same in each run. Varied bytes let a body cut from the wrong offset show up as a mismatch.
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) big_ += static_cast<char>(random());
    ten_ = big_.substr(0, 10000);
    dir_.Write("root/patch/lua.upkl", big_);
    dir_.Write("root/ten.bin", ten_);
    dir_.Write("root/version.json", "{\"version\":\"1.1.0\"}\n");
    dir_.Write("root/empty.bin", "");
    dir_.Write("secret.txt", "outside the root");
    // The link lies below the root but its target lies beside it, so a check of the path's text
    // alone would not notice that it leads out.
    fs::create_symlink(dir_ / "secret.txt", dir_ / "root/link.txt");
    StartServer({});
  }

  // A server of the folder with these options (root aside).
  void StartServer(HttpFileServer::Options options) {
    // The previous server is destroyed before the next one is built. Clients must ask for port()
    // after this call, not before it.
    server_.reset();
    options.root = dir_ / "root";
    server_.emplace(options);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }

  // Waits for the server to hold `n` connections, or fewer with `atMost`.
  bool WaitForOpen(std::size_t n, bool atMost = false) {
    const auto deadline = Clock::now() + kBound;
    while (Clock::now() < deadline) {
      const std::size_t open = server_->OpenConnections();
      if (atMost ? open <= n : open >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The raw answer to a request line, as a client that does not clean its
  // paths sends it.
  std::string RawGet(const std::string& target) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), server_->port()});
    timeval limit{10, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // "Connection: close" makes the end of the stream mark the end of the answer, so no length has
    // to be parsed.
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string answer;
    // With an error code passed in, read_some returns 0 at the end of the stream instead of
    // throwing, and that ends the loop.
    std::error_code ec;
    char chunk[4096];
    while (std::size_t got = socket.read_some(asio::buffer(chunk), ec)) answer.append(chunk, got);
    return answer;
  }

  TempDir dir_;
  std::string big_, ten_;
  // Declared after `dir_`, so the server is destroyed before the folder it serves. It is optional
  // because StartServer builds it anew for each set of options.
  std::optional<HttpFileServer> server_;
};

struct RangeCase {
  const char* name;
  const char* file;    // below the root; empty.bin or ten.bin (10,000 bytes)
  std::string range;   // the Range field
  int status;
  const char* contentRange;  // "" for none
  std::size_t from, length;  // of ten.bin, the body
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name. Without it the
// struct would be shown as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

// Builds a Range value of `count` ranges whose starts lie `step` apart. ManyRanges(3, 2, 1) gives
// "bytes=0-0,2-2,4-4", where a one-byte gap keeps neighbours from touching. A step of 0 repeats
// the same range.
std::string ManyRanges(int count, int step, int length) {
  std::string ranges = "bytes=";
  for (int i = 0; i < count; ++i)
    ranges += (i ? "," : "") + std::to_string(i * step) + "-" + std::to_string(i * step + length - 1);
  return ranges;
}

class HttpRangeTest : public HttpFileServerTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HttpRangeTest, AnswersTheBytesHttpSays) {
  const RangeCase& c = GetParam();
  RawClient client(server_->port());
  client.Send(Get(std::string("/") + c.file, "Range: " + c.range + "\r\n"));
  const Reply reply = client.ReadAnswer();
  EXPECT_EQ(reply.status, c.status);
  EXPECT_EQ(reply.Field("content-range"), c.contentRange);
  EXPECT_EQ(reply.Field("content-length"), std::to_string(c.length));
  // Compared inside EXPECT_TRUE so that a failure prints the size and not up to 10,000 binary
  // bytes.
  EXPECT_TRUE(reply.body == ten_.substr(c.from, c.length)) << reply.body.size() << " bytes";
}

// Range ends are inclusive, so 100-199 and 200-299 touch without overlapping and become 100-299,
// which is 200 bytes. The hundred one-byte ranges cannot be merged, and as parts each would carry
// more than 70 bytes of field lines for one byte of the file. GoogleTest requires the names to be
// unique and made of letters and digits, as they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Ranges, HttpRangeTest,
    ::testing::Values(
        RangeCase{"SuffixLongerThanTheFileIsAllOfIt", "ten.bin", "bytes=-20000", 206, "bytes 0-9999/10000", 0, 10000},
        RangeCase{"SuffixOfAnEmptyFileIsUnsatisfiable", "empty.bin", "bytes=-1", 416, "bytes */0", 0, 0},
        RangeCase{"StartOfAnEmptyFileIsUnsatisfiable", "empty.bin", "bytes=0-", 416, "bytes */0", 0, 0},
        RangeCase{"OverlappingRangesAreMerged", "ten.bin", "bytes=0-99,50-199", 206, "bytes 0-199/10000", 0, 200},
        RangeCase{"AdjacentRangesAreMerged", "ten.bin", "bytes=200-299, 100-199", 206, "bytes 100-299/10000", 100, 200},
        RangeCase{"AThousandWholeFilesAreOne", "ten.bin", ManyRanges(1000, 0, 10000), 206, "bytes 0-9999/10000", 0, 10000},
        RangeCase{"RangesPastTheEndAmongOthersAreDropped", "ten.bin", "bytes=20000-,5-9", 206, "bytes 5-9/10000", 5, 5},
        RangeCase{"MorePartsThanTheyAreWorthGetTheWholeFile", "ten.bin", ManyRanges(100, 2, 1), 200, "", 0, 10000},
        RangeCase{"AnotherUnitIsIgnored", "ten.bin", "items=0-1", 200, "", 0, 10000},
        RangeCase{"ARangeEndingBeforeItStartsIsIgnored", "ten.bin", "bytes=9-5", 200, "", 0, 10000}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(HttpFileServerTest, SeveralRangesComeAsMultipartByteranges) {
  RawClient client(server_->port());
  // The ranges are asked for in descending order and have a gap between them. They must come back
  // as two parts in ascending order, not in the order asked.
  client.Send(Get("/ten.bin", "Range: bytes=100-102,0-1\r\n"));
  const Reply reply = client.ReadAnswer();
  EXPECT_EQ(reply.status, 206);
  const std::string type = reply.Field("content-type");
  const std::string prefix = "multipart/byteranges; boundary=";
  ASSERT_TRUE(type.starts_with(prefix)) << type;
  // The server chooses the boundary, so it is read from the answer before the expected body can be
  // built.
  const std::string boundary = type.substr(prefix.size());
  // The line break before a later delimiter belongs to that delimiter, not to the part's bytes. It
  // is therefore added where the parts are joined below.
  const auto part = [&](const char* range, const std::string& bytes) {
    return "--" + boundary + "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes " + range +
           "/10000\r\n\r\n" + bytes;
  };
  EXPECT_TRUE(reply.body == part("0-1", ten_.substr(0, 2)) + "\r\n" + part("100-102", ten_.substr(100, 3)) + "\r\n--" +
                                boundary + "--\r\n");
  EXPECT_EQ(reply.Field("content-length"), std::to_string(reply.body.size()));
}

TEST_F(HttpFileServerTest, MethodsOtherThanGetAndHeadAreRefusedAtOnce) {
  const std::pair<const char*, const char*> cases[] = {
      {"POST without a body", "POST /version.json HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"PUT without a body", "PUT /version.json HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"POST with a body", "POST /version.json HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"},
      {"DELETE", "DELETE /version.json HTTP/1.1\r\nHost: x\r\n\r\n"},
      {"OPTIONS *", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n"},
  };
  for (const auto& [name, request] : cases) {
    SCOPED_TRACE(name);
    RawClient client(server_->port());
    client.Send(request);  // and the connection stays open: the answer must not wait for more
    const Reply reply = client.ReadAnswer();
    EXPECT_EQ(reply.status, 405);
    EXPECT_EQ(reply.Field("allow"), "GET, HEAD");
    // The connection must end after the refusal, so the bytes of a request body cannot be taken
    // for the next request.
    EXPECT_TRUE(client.ClosedByServer());
  }
}

TEST_F(HttpFileServerTest, AHalfClosedConnectionStillGetsItsAnswers) {
  RawClient client(server_->port());
  // Both requests go out in one write, before any answer is read, so the server has to keep the
  // second while it answers the first.
  client.Send(Get("/version.json") + Get("/ten.bin", "Range: bytes=0-9\r\n"));
  client.ShutdownSend();
  // The declarators are initialised from left to right, so `first` takes the earlier answer and
  // `second` the one left in the buffer.
  const Reply first = client.ReadAnswer(), second = client.ReadAnswer();
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "{\"version\":\"1.1.0\"}\n");
  EXPECT_EQ(second.status, 206);
  EXPECT_TRUE(second.body == ten_.substr(0, 10));
  EXPECT_TRUE(client.ClosedByServer());
}

TEST_F(HttpFileServerTest, AKeptAliveConnectionCarriesRequestsUntilIdle) {
  HttpFileServer::Options options;
  options.idleTimeoutMs = 1000;  // long enough for the next request of a slow test machine
  StartServer(options);
  RawClient client(server_->port());
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    client.Send(Get("/version.json"));
    const Reply reply = client.ReadAnswer();
    EXPECT_EQ(reply.status, 200);
    // HTTP/1.1 connections persist by default, so the server is expected not to say so.
    EXPECT_EQ(reply.Field("connection"), "");
  }
  // HTTP/1.0 closes by default, so here the client asks for the connection to be kept and the
  // answer has to confirm it.
  client.Send("HEAD /patch/lua.upkl HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
  const Reply head = client.ReadAnswer(true);
  EXPECT_EQ(head.Field("content-length"), "300000");
  EXPECT_EQ(head.Field("connection"), "keep-alive");
  EXPECT_TRUE(client.ClosedByServer()) << "an idle connection is closed";
  // Three GETs and one HEAD, all on the one connection.
  EXPECT_EQ(server_->RequestsServed(), 4u);
}

// Hundreds of connections that send nothing, or only part of a head, are
// held while a fresh request is answered: none of them holds a worker.
TEST_F(HttpFileServerTest, SlowAndIdleConnectionsDoNotStarveAFreshRequest) {
  HttpFileServer::Options options;
  options.headerTimeoutMs = 60000;  // they stay for the whole test
  StartServer(options);
  // Held by pointer because a RawClient owns an io_context, which can be neither copied nor moved.
  std::vector<std::unique_ptr<RawClient>> hostile;
  // Each turn opens one silent connection and one whose head stops in the middle of a field name,
  // which makes 600 in all.
  for (int i = 0; i < 300; ++i) {
    hostile.push_back(std::make_unique<RawClient>(server_->port()));
    hostile.push_back(std::make_unique<RawClient>(server_->port()));
    hostile.back()->Send("GET /patch/lua.upkl HTTP/1.1\r\nHo");
  }
  ASSERT_TRUE(WaitForOpen(600)) << server_->OpenConnections();
  RawClient fresh(server_->port());
  fresh.Send(Get("/version.json"));
  EXPECT_EQ(fresh.ReadAnswer().status, 200);
  // Without this, the fresh answer could have come only because the server had let the others go.
  EXPECT_GE(server_->OpenConnections(), 600u) << "the others are still held";
}

// A client that is idle from the start, trickles its head, is idle after an
// answer, or does not read its answer, is dropped at its deadline.
TEST_F(HttpFileServerTest, ClientsPastTheirDeadlinesAreDropped) {
  HttpFileServer::Options options;
  // All three limits are far below kBound, so a connection that is still held when a wait ends has
  // outlived its deadline and was not merely slow to close.
  options.headerTimeoutMs = options.idleTimeoutMs = options.sendTimeoutMs = 1000;
  StartServer(options);
  {
    SCOPED_TRACE("idle from the start");
    RawClient client(server_->port());
    EXPECT_TRUE(client.ClosedByServer());
  }
  {
    SCOPED_TRACE("idle after an answer");
    RawClient client(server_->port());
    client.Send(Get("/version.json"));
    EXPECT_EQ(client.ReadAnswer().status, 200);
    EXPECT_TRUE(client.ClosedByServer());
  }
  {
    SCOPED_TRACE("trickling its head a byte at a time");
    RawClient client(server_->port());
    // Longer than the bound lets it send, so it never ends.
    const std::string head = Get("/version.json", std::string(4000, 'x') + ": y\r\n");
    const auto deadline = Clock::now() + kBound;
    std::size_t sent = 0;
    while (server_->OpenConnections() > 0 && Clock::now() < deadline) {
      // The bytes come much closer together than the one-second limit. A timer restarted by each
      // byte would never run out, so only a deadline for the head as a whole ends this connection.
      client.Send(head.substr(sent++, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the client's pace
    }
    EXPECT_EQ(server_->OpenConnections(), 0u) << "still held after " << sent << " bytes";
  }
  {
    SCOPED_TRACE("not reading its answer");
    RawClient client(server_->port(), 4096);
    // The three answers come to 900,000 bytes of body, while the client's socket asks for a
    // receive buffer of only 4,096.
    client.Send(Get("/patch/lua.upkl") + Get("/patch/lua.upkl") + Get("/patch/lua.upkl"));
    // The connection has to be seen open first, since a count of 0 would also hold before the
    // server had accepted it.
    ASSERT_TRUE(WaitForOpen(1));
    // The server's count is watched instead of calling ClosedByServer, which would read the
    // answers and so let the blocked writes go on.
    EXPECT_TRUE(WaitForOpen(0, true));
  }
}

TEST_F(HttpFileServerTest, BeyondItsBoundANewConnectionIsRefusedWith503) {
  HttpFileServer::Options options;
  options.maxConnections = 20;
  options.headerTimeoutMs = 60000;
  StartServer(options);
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 20; ++i) idle.push_back(std::make_unique<RawClient>(server_->port()));
  // All twenty must be counted before the next client connects, or that one might still find a
  // free place.
  ASSERT_TRUE(WaitForOpen(20));
  {
    RawClient refused(server_->port());
    refused.Send(Get("/version.json"));
    const Reply reply = refused.ReadAnswer();
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.Field("retry-after"), "1");
    EXPECT_TRUE(refused.ClosedByServer());
  }
  // Destroys the last five clients, which closes their sockets and frees five places.
  idle.resize(15);
  // The server learns of the closes a little later. Connecting before its count has dropped could
  // still bring a 503.
  ASSERT_TRUE(WaitForOpen(15, true));
  RawClient served(server_->port());
  served.Send(Get("/version.json"));
  EXPECT_EQ(served.ReadAnswer().status, 200);
}

TEST_F(HttpFileServerTest, ServesFilesWhole_InRangesAndAsHeads) {
  httplib::Client client("127.0.0.1", server_->port());
  auto whole = client.Get("/patch/lua.upkl");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(big_.size()));
  EXPECT_TRUE(whole->body == big_);
  EXPECT_EQ(client.Get("/version.json")->body, "{\"version\":\"1.1.0\"}\n");
  auto empty = client.Get("/empty.bin");
  EXPECT_EQ(empty->status, 200);
  EXPECT_EQ(empty->get_header_value("Content-Length"), "0");

  struct Range {
    const char* header;
    std::size_t from, length;
  };
  // The file's last byte is 299999. An end of 999999 is cut back to it, which leaves 10 bytes from
  // 299990, and "-5" means the last five bytes, from 299995.
  for (const Range& r : {Range{"bytes=0-0", 0, 1}, Range{"bytes=100000-", 100000, 200000},
                         Range{"bytes=299990-299999", 299990, 10}, Range{"bytes=299990-999999", 299990, 10},
                         Range{"bytes=-5", 299995, 5}}) {
    auto part = client.Get("/patch/lua.upkl", {{"Range", r.header}});
    ASSERT_TRUE(part) << r.header;
    EXPECT_EQ(part->status, 206) << r.header;
    EXPECT_EQ(part->get_header_value("Content-Length"), std::to_string(r.length)) << r.header;
    EXPECT_TRUE(part->body == big_.substr(r.from, r.length)) << r.header;
  }
  // 300000 is one past the last byte, and "-0" asks for the last zero bytes. Neither selects
  // anything, so the answer carries only the file's size in Content-Range.
  for (const char* unsatisfiable : {"bytes=300000-", "bytes=400000-500000", "bytes=-0"}) {
    auto refused = client.Get("/patch/lua.upkl", {{"Range", unsatisfiable}});
    ASSERT_TRUE(refused) << unsatisfiable;
    EXPECT_EQ(refused->status, 416) << unsatisfiable;
    EXPECT_EQ(refused->get_header_value("Content-Range"), "bytes */300000") << unsatisfiable;
    EXPECT_EQ(refused->get_header_value("Content-Length"), "0") << unsatisfiable;
  }

  auto head = client.Head("/patch/lua.upkl");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  // A HEAD must report the length a GET would have, although no body comes with it.
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(big_.size()));
  EXPECT_TRUE(head->body.empty());
}

TEST_F(HttpFileServerTest, MissingFilesAndFoldersAreNotFound) {
  httplib::Client client("127.0.0.1", server_->port());
  // A folder gets the same 404 as a missing name, with or without the closing slash.
  for (const char* path : {"/nothing", "/patch", "/patch/", "/"}) EXPECT_EQ(client.Get(path)->status, 404) << path;
}

TEST_F(HttpFileServerTest, PathsThatLeaveTheRootAreRefused) {
  // The targets climb with plain dots, with percent-encoded dots, slashes and backslashes, through
  // a double slash at the start, and through the link made in SetUp. Checking the undecoded text
  // would miss the encoded forms.
  for (const char* target : {"/../secret.txt", "/patch/../../secret.txt", "/%2e%2e/secret.txt",
                             "/patch/%2E%2E/%2e%2e/secret.txt", "//etc/passwd", "/..%2fsecret.txt",
                             "/patch%5c..%5c..%5csecret.txt", "/link.txt"}) {
    const std::string answer = RawGet(target);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 403") || answer.starts_with("HTTP/1.1 400")) << target << "\n" << answer;
    // The text is the content of secret.txt, so this catches the file's bytes in an answer
    // whatever its status says.
    EXPECT_EQ(answer.find("outside the root"), std::string::npos) << target;
  }
  EXPECT_TRUE(RawGet("/patch/./../version.json").starts_with("HTTP/1.1 403")) << "a '..' is refused even inside";
  // A single dot stays in the same folder and is accepted, unlike the '..' above.
  EXPECT_TRUE(RawGet("/./version.json").starts_with("HTTP/1.1 200"));
}

TEST(HttpFileServerResolve, NamesFilesBelowTheRootOnly) {
  TempDir dir;
  dir.Write("root/a/b.txt", "b");
  // Made canonical because the temporary folder may itself be reached through a link, and the
  // expected results are built by appending to this string.
  const std::string root = fs::canonical(dir / "root").generic_string();
  EXPECT_EQ(HttpFileServer::Resolve(root, "/a/b.txt"), root + "/a/b.txt");
  // An empty segment in the middle of a path is dropped, whereas the double slash at the start, in
  // the list below, makes the path refused.
  EXPECT_EQ(HttpFileServer::Resolve(root, "/a//b.txt"), root + "/a/b.txt");
  for (const char* path : {"a/b.txt", "/../root/a/b.txt", "/a/../a/b.txt", "/a\\b.txt", "//a/b.txt"})
    EXPECT_EQ(HttpFileServer::Resolve(root, path), "") << path;
  // The length is given because a plain literal would stop at the NUL. The ten characters are the
  // eight of "/a/b.txt", the NUL and the x.
  EXPECT_EQ(HttpFileServer::Resolve(root, std::string("/a/b.txt\0x", 10)), "");
}

TEST(HttpFileServerStart, ATakenPortOrAMissingFolderIsReported) {
  TempDir dir;
  std::string error;
  HttpFileServer missing({dir / "nothing"});
  EXPECT_FALSE(missing.Start(&error));
  EXPECT_NE(error.find("no such folder"), std::string::npos) << error;

  HttpFileServer first({dir.path()});
  ASSERT_TRUE(first.Start(&error)) << error;
  // `first` is still alive and listening here, which keeps its port taken. port() is read after
  // its Start, when the port is known.
  HttpFileServer second({dir.path(), "127.0.0.1", first.port()});
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << error;
}

}  // namespace
