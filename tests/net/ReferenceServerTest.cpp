// The reference server against a plain Asio client (not the host's own
// connection class), so that its frame format and cipher are checked
// independently of the client code they are meant to test.
#include "tools/server/ReferenceServer.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codec/Chlxor.h"
#include "support/Bytes.h"
#include "support/RunProgram.h"

namespace {

using Holmfast::ReferenceServer;
using testing_support::Bytes;
using testing_support::Concat;
using testing_support::Pattern;

// A blocking-style client whose every wait is bounded.
class Client {
 public:
  // With `receiveBuffer`, the socket takes in about that many bytes the
  // test does not read, and then the server's writes wait.
  explicit Client(std::uint16_t port, int receiveBuffer = 0) {
    socket_.open(asio::ip::tcp::v4(), ec);
    if (receiveBuffer > 0) socket_.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), ec);
    socket_.connect({asio::ip::address_v4::loopback(), port}, ec);
  }

  void Write(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes), ec); }

  // Reads until `n` bytes arrived, the peer closed or failed (ec), or a few
  // seconds passed. Counts the reads it took.
  Bytes Read(std::size_t n) {
    Bytes out;
    std::array<std::uint8_t, 4096> chunk{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < n && std::chrono::steady_clock::now() < deadline) {
      bool done = false;
      socket_.async_read_some(asio::buffer(chunk.data(), std::min(chunk.size(), n - out.size())),
                              [&](const std::error_code& e, std::size_t got) {
                                done = true;
                                ec = e;
                                out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
                              });
      io_.restart();
      io_.run_until(deadline);
      if (!done) {
        socket_.cancel();
        io_.restart();
        io_.run();
        break;
      }
      ++reads;
      if (ec) break;
    }
    return out;
  }

  // Bytes received and not read yet.
  std::size_t Available() {
    std::error_code ignored;
    return socket_.available(ignored);
  }

  std::error_code ec;
  int reads = 0;

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
};

// The server in a child process limited to `maxFiles` descriptors, so that
// it can run out of them without the test. The child is this test program
// again, started afresh (threads and fork do not mix) to run just the test
// that asked for it, which then serves instead of testing: see Serve. What
// it logs comes back through a pipe, line by line; so does its CPU time, on
// request.
class LimitedServer {
 public:
  static constexpr const char* kRole = "HOLMFAST_TEST_LIMITED_SERVER";
  static constexpr int kLines = 3, kRequests = 4;  // the pipes' ends in the child

  explicit LimitedServer(rlim_t maxFiles) {
    int lines[2], requests[2];
    if (pipe(lines) != 0 || pipe(requests) != 0) return;
    // Everything the child needs is made before the fork: after it, in a
    // process with threads, only system calls are safe.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                             std::string(".") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // This test program again, by its path: under an emulator /proc/self/exe
    // in the child would be the emulator.
    std::vector<std::string> words =
        testing_support::ThroughEmulator({std::filesystem::read_symlink("/proc/self/exe"), "--gtest_filter=" + test});
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string role = std::string(kRole) + "=1";
    char* const envp[] = {const_cast<char*>(role.c_str()), nullptr};
    const int quiet = open("/dev/null", O_WRONLY);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = maxFiles;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(lines[1], kLines);
      dup2(requests[0], kRequests);
      dup2(quiet, STDOUT_FILENO);
      close_range(kRequests + 1, ~0U, 0);  // nothing of the test's counts against the limit
      setrlimit(RLIMIT_NOFILE, &limit);
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
    close(quiet);
    close(lines[1]);
    close(requests[0]);
    lines_ = lines[0];
    requests_ = requests[1];
    if (auto first = NextLine(std::chrono::seconds(30)); first && first->starts_with("port "))
      port_ = static_cast<std::uint16_t>(std::stoi(first->substr(5)));
  }

  ~LimitedServer() {
    if (pid_ <= 0) return;
    close(requests_);  // the child stops its server and exits
    int status = 0;
    waitpid(pid_, &status, 0);
    close(lines_);
  }

  // In the child: serves until the requests pipe closes, then ends the process.
  [[noreturn]] static void Serve() {
    std::mutex writing;
    const auto send = [&](const std::string& text) {
      std::lock_guard lock(writing);
      const std::string line = text + "\n";
      if (write(kLines, line.data(), line.size()) < 0) _exit(3);
    };
    {
      ReferenceServer server;
      server.SetLog([&](const std::string& line) { send("log " + line); });
      if (!server.Start()) _exit(2);
      send("port " + std::to_string(server.port()));
      char request;
      while (read(kRequests, &request, 1) == 1) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto us = [](const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; };
        send("cpu " + std::to_string(us(usage.ru_utime) + us(usage.ru_stime)));
      }
      server.Stop();
    }
    // Not exit(): no test result of this process is wanted.
    _exit(0);
  }

  std::uint16_t port() const { return port_; }

  // The next line the child wrote, waiting at most `limit`.
  std::optional<std::string> NextLine(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (auto end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd readable{lines_, POLLIN, 0};
      if (left.count() < 0 || poll(&readable, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
      char chunk[512];
      const ssize_t n = read(lines_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // The lines the child logged, up to and including the first that is
  // `line`, waiting at most `limit` for it; all of them when it never came.
  std::vector<std::string> LogUntil(const std::string& line, std::chrono::milliseconds limit) {
    std::vector<std::string> logged;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (auto next = NextLine(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()))) {
      logged.push_back(next->substr(4));  // "log "
      if (logged.back() == line) break;
    }
    return logged;
  }

  // User and system time the child has used so far.
  std::chrono::microseconds CpuTime() {
    if (write(requests_, "t", 1) != 1) return {};
    auto line = NextLine(std::chrono::seconds(10));
    return line && line->starts_with("cpu ") ? std::chrono::microseconds(std::stoll(line->substr(4)))
                                             : std::chrono::microseconds{};
  }

 private:
  pid_t pid_ = -1;
  int lines_ = -1;
  int requests_ = -1;
  std::uint16_t port_ = 0;
  std::string pending_;
};

class ReferenceServerTest : public ::testing::Test {
 protected:
  void SetUp() override { Holmfast::Chlxor::Init(); }

  void Start(ReferenceServer::Options options = {}) {
    server = std::make_unique<ReferenceServer>(options);
    server->SetHandler([this](int connection, const ReferenceServer::Message& m) {
      std::lock_guard lock(seenLock);
      seen.push_back({connection, m});
      return std::vector<ReferenceServer::Message>{m};
    });
    std::string error;
    ASSERT_TRUE(server->Start(&error)) << error;
  }

  std::mutex seenLock;
  std::vector<std::pair<int, ReferenceServer::Message>> seen;
  std::unique_ptr<ReferenceServer> server;  // last: its handler uses the members above
};

TEST_F(ReferenceServerTest, FramesAreDecipheredAndEchoedReenciphered) {
  Start();
  const Bytes body = Pattern(300, 1);
  const Bytes frame = ReferenceServer::MakeFrame(0x0102, body);
  ASSERT_EQ(frame.size(), 306u);
  EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 6), (Bytes{0xE9, 0xC1, 0x32, 0x01, 0x02, 0x01}));
  Bytes plain(frame.begin() + 6, frame.end());
  Holmfast::Chlxor::Decode(plain, 0, static_cast<std::uint32_t>(plain.size()));
  EXPECT_EQ(plain, body);

  Client client(server->port());
  ASSERT_FALSE(client.ec);
  client.Write(frame);
  EXPECT_EQ(client.Read(frame.size()), frame);
  std::lock_guard lock(seenLock);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second.id, 0x0102);
  EXPECT_EQ(seen[0].second.body, body);
}

TEST_F(ReferenceServerTest, LargestFramesAreGatheredOverManyReadsAndEchoed) {
  Start();
  // The small frame first, so that the large ones straddle the server's reads.
  Bytes stream = ReferenceServer::MakeFrame(10, Pattern(20, 3));
  for (int i = 0; i < 3; ++i) stream = Concat(stream, ReferenceServer::MakeFrame(9, Pattern(65529, i)));
  Client client(server->port());
  client.Write(stream);
  EXPECT_EQ(client.Read(stream.size()), stream);
  EXPECT_EQ(server->FramesReceived(), 4u);
}

// True once `condition` holds, false when it did not within a few seconds.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST_F(ReferenceServerTest, AFrameSplitAcrossReadsIsAnsweredOnceAllOfItCame) {
  Start();
  const Bytes frame = ReferenceServer::MakeFrame(0x0304, Pattern(500, 5));
  Client client(server->port());
  // Part of the header, then the rest of it with part of the body, then the
  // rest: each part read by the server before the next is sent.
  std::size_t sent = 0;
  for (std::size_t end : {std::size_t{3}, std::size_t{200}}) {
    client.Write(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(sent), frame.begin() + static_cast<std::ptrdiff_t>(end)));
    sent = end;
    ASSERT_TRUE(Eventually([&] { return server->BytesReceived() == sent && server->BufferedBytes() > 0; })) << sent;
    EXPECT_EQ(client.Available(), 0u) << "answered before the frame was whole";
    EXPECT_EQ(server->FramesReceived(), 0u);
  }
  client.Write(Bytes(frame.begin() + static_cast<std::ptrdiff_t>(sent), frame.end()));
  EXPECT_EQ(client.Read(frame.size()), frame);
  EXPECT_EQ(server->FramesReceived(), 1u);
  std::lock_guard lock(seenLock);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second.id, 0x0304);
  EXPECT_EQ(seen[0].second.body, Pattern(500, 5));
}

// Every frame of a read is answered before the answers go out together: they
// go out in the order of the frames, each frame's answers in the handler's.
TEST_F(ReferenceServerTest, TheAnswersToTheFramesOfOneReadComeInOrder) {
  ReferenceServer server;
  server.SetHandler([](int, const ReferenceServer::Message& m) {
    return std::vector<ReferenceServer::Message>{m, {static_cast<std::uint16_t>(m.id + 1000), Bytes(m.body.rbegin(), m.body.rend())}};
  });
  ASSERT_TRUE(server.Start());
  Bytes stream, expected;
  for (int i = 0; i < 300; ++i) {
    const Bytes body = Pattern(static_cast<std::size_t>(i % 40), i);
    stream = Concat(stream, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), body));
    expected = Concat(expected, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), body));
    expected = Concat(expected, ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i + 1000), Bytes(body.rbegin(), body.rend())));
  }
  Client client(server.port());
  client.Write(stream);
  EXPECT_EQ(client.Read(expected.size()), expected);
  EXPECT_EQ(server.FramesReceived(), 300u);
}

// An idle connection holds no buffer: one is made for the start of a frame
// whose rest has not come, or for answers the client has not taken, and
// given back once they are gone.
TEST_F(ReferenceServerTest, BuffersAreMadeWhenBytesWaitAndGivenBackWhenDrained) {
  std::atomic<bool> flood{false};
  ReferenceServer server;
  server.SetHandler([&](int, const ReferenceServer::Message& m) {
    return flood ? std::vector<ReferenceServer::Message>(256, {m.id, Pattern(65529, 8)})
                 : std::vector<ReferenceServer::Message>{m};
  });
  ASSERT_TRUE(server.Start());
  std::vector<std::unique_ptr<Client>> idle;
  const Bytes ping = ReferenceServer::MakeFrame(1, Pattern(10, 1));
  for (int i = 0; i < 20; ++i) {
    idle.push_back(std::make_unique<Client>(server.port()));
    idle.back()->Write(ping);
    ASSERT_EQ(idle.back()->Read(ping.size()), ping);
  }
  EXPECT_TRUE(Eventually([&] { return server.BufferedBytes() == 0; })) << server.BufferedBytes();

  Client client(server.port(), 4096);
  const Bytes frame = ReferenceServer::MakeFrame(2, Pattern(300, 2));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    client.Write(Bytes(frame.begin(), frame.begin() + 100));
    EXPECT_TRUE(Eventually([&] { return server.BufferedBytes() > 0; }));
    client.Write(Bytes(frame.begin() + 100, frame.end()));
    EXPECT_EQ(client.Read(frame.size()), frame);
    EXPECT_TRUE(Eventually([&] { return server.BufferedBytes() == 0; })) << server.BufferedBytes();
  }

  // Far more answers than the sockets' buffers hold, while the client reads none.
  flood = true;
  client.Write(frame);
  EXPECT_TRUE(Eventually([&] { return server.FramesReceived() == 23 && server.BufferedBytes() > 0; }));
  const std::size_t answers = 256 * (65529 + 6);
  EXPECT_EQ(client.Read(answers).size(), answers);
  EXPECT_TRUE(Eventually([&] { return server.BufferedBytes() == 0; })) << server.BufferedBytes();
}

TEST_F(ReferenceServerTest, ServesManyClientsAtOnce) {
  Start();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(std::make_unique<Client>(server->port()));
  for (int i = 0; i < 8; ++i) clients[static_cast<std::size_t>(i)]->Write(ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), Pattern(10, i)));
  for (int i = 0; i < 8; ++i) {
    const Bytes expected = ReferenceServer::MakeFrame(static_cast<std::uint16_t>(i), Pattern(10, i));
    EXPECT_EQ(clients[static_cast<std::size_t>(i)]->Read(expected.size()), expected) << i;
  }
  EXPECT_EQ(server->AcceptedConnections(), 8u);
  EXPECT_EQ(server->FramesReceived(), 8u);
}

TEST_F(ReferenceServerTest, ClosesAfterNFramesOrderlyOrWithAReset) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "orderly");
    ReferenceServer::Options options;
    options.closeAfter = 2;
    options.reset = reset;
    Start(options);
    Client client(server->port());
    const Bytes a = ReferenceServer::MakeFrame(1, Pattern(4, 1)), b = ReferenceServer::MakeFrame(2, Pattern(4, 2));
    client.Write(Concat(Concat(a, b), ReferenceServer::MakeFrame(3, {})));
    if (!reset) {
      EXPECT_EQ(client.Read(100), Concat(a, b));  // the third frame is never answered
      EXPECT_EQ(client.ec, asio::error::eof);
    } else {
      client.Read(100);
      EXPECT_EQ(client.ec, asio::error::connection_reset);
    }
    server->Stop();
  }
}

TEST_F(ReferenceServerTest, PiecesModeCutsFramesIntoSmallWrites) {
  ReferenceServer::Options options;
  options.pieces = 5;
  options.delayMs = 1;
  Start(options);
  Client client(server->port());
  const Bytes frame = ReferenceServer::MakeFrame(4, Pattern(200, 4));
  client.Write(frame);
  EXPECT_EQ(client.Read(frame.size()), frame);
  // At most 5 bytes a write, a pause before each: they arrive apart.
  EXPECT_GT(client.reads, 5);
}

TEST_F(ReferenceServerTest, AFrameShorterThanItsHeaderClosesTheConnection) {
  Start();
  Client client(server->port());
  client.Write({0xE9, 0xC1, 0x04, 0x00, 0x01, 0x00});
  EXPECT_TRUE(client.Read(10).empty());
  EXPECT_EQ(client.ec, asio::error::eof);
  EXPECT_EQ(server->ProtocolErrors(), 1u);
  EXPECT_EQ(server->FramesReceived(), 0u);
}

TEST_F(ReferenceServerTest, AnswersToFramesBeforeAProtocolErrorAreWrittenBeforeTheClose) {
  Start();
  Client client(server->port());
  const Bytes a = ReferenceServer::MakeFrame(1, Pattern(4, 1)), b = ReferenceServer::MakeFrame(2, {});
  // All in one write, so the server reads the bad header with the frames.
  client.Write(Concat(Concat(a, b), Bytes{0xE9, 0xC1, 0x03, 0x00, 0x01, 0x00}));
  EXPECT_EQ(client.Read(100), Concat(a, b));
  EXPECT_EQ(client.ec, asio::error::eof);
  EXPECT_EQ(server->ProtocolErrors(), 1u);
  EXPECT_EQ(server->FramesReceived(), 2u);
}

// A client that reads none of its answers and never closes its side cannot
// hold open a connection the server has decided to close, however it was
// decided.
TEST_F(ReferenceServerTest, AClosingConnectionWhoseClientNeitherReadsNorClosesIsReset) {
  struct Case {
    const char* name;
    std::uint32_t closeAfter;
    Bytes after;   // sent after the frame
    bool closeAll;  // the test closes it
  };
  const Case cases[] = {
      {"a frame shorter than its header", 0, {0xE9, 0xC1, 0x03, 0x00, 0x01, 0x00}, false},
      {"the last frame before --close-after", 1, {}, false},
      {"CloseAll", 0, {}, true},
  };
  // Far more than the sockets' buffers hold, so the answer's write waits.
  std::vector<ReferenceServer::Message> flood(256, {7, Pattern(65529, 7)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceServer::Options options;
    options.closeAfter = c.closeAfter;
    options.closeWithinMs = 100;
    ReferenceServer server(options);
    server.SetHandler([&](int, const ReferenceServer::Message&) { return flood; });
    ASSERT_TRUE(server.Start());
    Client client(server.port(), 4096);
    client.Write(Concat(ReferenceServer::MakeFrame(1, {}), c.after));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server.FramesReceived() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (c.closeAll) server.CloseAll();
    while (server.OpenConnections() > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.OpenConnections(), 0u);
  }
}

TEST_F(ReferenceServerTest, RawBytesAndClosesReachEveryClient) {
  Start();
  Client one(server->port()), two(server->port());
  // Wait for both accepts through a round trip each.
  const Bytes ping = ReferenceServer::MakeFrame(0, {});
  one.Write(ping);
  two.Write(ping);
  ASSERT_EQ(one.Read(6), ping);
  ASSERT_EQ(two.Read(6), ping);
  server->SendRawToAll({1, 2, 3});
  EXPECT_EQ(one.Read(3), (Bytes{1, 2, 3}));
  EXPECT_EQ(two.Read(3), (Bytes{1, 2, 3}));
  server->CloseAll();
  one.Read(1);
  two.Read(1);
  EXPECT_EQ(one.ec, asio::error::eof);
  EXPECT_EQ(two.ec, asio::error::eof);
}

TEST_F(ReferenceServerTest, StartReportsWhyItCannotListen) {
  Start();
  ReferenceServer::Options taken;
  taken.port = server->port();
  ReferenceServer second(taken);
  std::string error;
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(server->port())), std::string::npos) << error;

  ReferenceServer::Options bad;
  bad.bind = "no.such.address";
  ReferenceServer third(bad);
  EXPECT_FALSE(third.Start(&error));
  EXPECT_NE(error.find("no.such.address is not an address"), std::string::npos) << error;
}

// With every descriptor in use, the connections waiting to be accepted keep
// the listener readable. The server must wait for descriptors to come free
// instead of retrying at full speed, say so once, and then serve again.
TEST_F(ReferenceServerTest, OutOfDescriptorsItWaitsSaysSoOnceAndServesAgain) {
#if defined(__SANITIZE_ADDRESS__)
  // UndefinedBehaviorSanitizer checks every call on an error category through
  // a pipe of its own, which cannot be made with the descriptors gone, and
  // then reports the call as invalid.
  GTEST_SKIP() << "the address and undefined-behaviour sanitizers need descriptors this test takes away";
#endif
  if (std::getenv(LimitedServer::kRole)) LimitedServer::Serve();
  LimitedServer child(64);
  ASSERT_NE(child.port(), 0) << "the server did not start in its child process";
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> clients;
  for (int i = 0; i < 120; ++i) {
    clients.emplace_back(io).connect({asio::ip::address_v4::loopback(), child.port()});  // queued, if not accepted
  }
  const std::string outOfFiles = "cannot accept: Too many open files; retrying";
  const auto logged = child.LogUntil(outOfFiles, std::chrono::seconds(10));
  EXPECT_EQ(logged, std::vector<std::string>{outOfFiles});

  // A window of wall time in which the server can do nothing useful.
  const std::chrono::milliseconds window(1000);
  const auto cpuBefore = child.CpuTime();
  std::this_thread::sleep_for(window);
  const auto cpuUsed = child.CpuTime() - cpuBefore;
  EXPECT_LT(cpuUsed, window * 3 / 10) << "the server used " << cpuUsed.count() << " us of CPU time";
  EXPECT_EQ(child.LogUntil(outOfFiles, std::chrono::milliseconds(0)), std::vector<std::string>{})
      << "said once per episode, not per attempt";

  // Free most descriptors; the ones still queued and a new client are served.
  clients.erase(clients.begin() + 10, clients.end());
  Client late(child.port());
  const Bytes frame = ReferenceServer::MakeFrame(3, Pattern(8, 3));
  late.Write(frame);
  EXPECT_EQ(late.Read(frame.size()), frame);
}

TEST(ReferenceServerFrame, ABodyThatDoesNotFitIsRefused) {
  EXPECT_EQ(ReferenceServer::MakeFrame(1, Bytes(65529)).size(), 65535u);
  EXPECT_THROW(ReferenceServer::MakeFrame(1, Bytes(65530)), std::length_error);
}

}  // namespace
