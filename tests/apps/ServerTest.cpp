// holmfast-server run as a user runs it: its command line, help and usage
// errors, and a run on both ports with the game options, stopped by a signal,
// against plain sockets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <asio.hpp>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "codec/Chlxor.h"
#include "engine/core/ByteOrder.h"
#include "support/Bytes.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "tools/server/DemoGameServer.h"
#include "tools/server/ReferenceServer.h"

// Starts the real server program and checks it from outside, by exit code, printed text and bytes
// on loopback sockets. Short runs go through Run, which collects the finished program's output;
// long ones go through Start, then PortFrom, then traffic, then Stop. The long path shares one
// process id and one log: Start sets the id and sends the output to server.log, which Output and
// PortFrom read back. Background runs ask for port 0, so the real port must be taken from the log
// before connecting. Closing totals are looked for only after Stop has waited for the process.
extern char** environ;

namespace {
using Holmfast::DemoGameServer;
using Holmfast::ReferenceServer;
using testing_support::Bytes;
using testing_support::TempDir;

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { Holmfast::Chlxor::Init(); }

  void TearDown() override {
    // A failed ASSERT leaves the test before Stop, so the child may still run here. The check
    // matters: kill with -1 would signal every process the user may signal. The waitpid then reaps
    // the child.
    if (server_ > 0) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
    }
  }

  testing_support::ProgramOutcome Run(const std::vector<std::string>& args) {
    std::vector<std::string> words{HOLMFAST_SERVER};
    words.insert(words.end(), args.begin(), args.end());
    return testing_support::RunProgram(words, dir_.path());
  }

  // The program in the background, its output in a file of the test.
  void Start(const std::vector<std::string>& args) {
    const std::string log = dir_ / "server.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Order counts: descriptor 1 is opened on the log first, then 2 is made a copy of it. Both
    // share one file offset, so stdout and stderr follow each other instead of overwriting.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> words{HOLMFAST_SERVER};
    words.insert(words.end(), args.begin(), args.end());
    // This can put an emulator's words in front, so argv is built afterwards and the program to
    // spawn is argv[0], not the server's path.
    words = testing_support::ThroughEmulator(words);
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must stay unchanged until the spawn;
    // the list ends with a null pointer, as posix_spawn requires.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&server_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  // Reads the log from its start on each call, so a polling caller sees whatever has been added
  // since. A log that does not exist yet reads as empty.
  std::string Output() {
    std::ifstream in(dir_ / "server.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The port of the first output line that matches `line` ("... on
  // 127.0.0.1:(\d+)"), waiting for it; 0 when it never came.
  std::uint16_t PortFrom(const std::string& line) {
    const std::regex pattern(line);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::smatch match;
      const std::string out = Output();
      if (std::regex_search(out, match, pattern)) return static_cast<std::uint16_t>(std::stoi(match[1]));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  // SIGTERM, then the exit code.
  int Stop() {
    kill(server_, SIGTERM);
    int status = 0;
    waitpid(server_, &status, 0);
    // The id is reaped and may be given to another process, so TearDown must not signal it.
    server_ = -1;
    // A process ended by the signal itself gives -1, so a test that expects 0 shows that the
    // server caught SIGTERM and exited in order.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
  pid_t server_ = -1;
};

// Everything the peer sends until it closes or fails; the error in *ec.
Bytes ReadToEnd(asio::ip::tcp::socket& socket, std::error_code& ec, int* reads = nullptr) {
  timeval limit{10, 0};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  Bytes all;
  std::uint8_t chunk[4096];
  // read_some gives 0 only with an error, and a normal close counts as one (eof). The loop
  // therefore ends with the reason in `ec` and keeps the bytes that came before it.
  while (std::size_t got = socket.read_some(asio::buffer(chunk), ec)) {
    all.insert(all.end(), chunk, chunk + got);
    if (reads) ++*reads;
  }
  return all;
}

TEST_F(ServerTest, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* out;  // the start of stdout
    const char* err;  // all of stderr
  };
  const char* const kMore = "\nRun with --help for more information.\n";
  const Case cases[] = {
      {{"--help"}, 0, "holmfast-server: a reference game server speaking the Holmfast frame format", ""},
      {{}, 2, "", "holmfast-server: --port is required, or --http-root is required"},
      {{"--port", "70000"}, 2, "", "holmfast-server: --port: Value 70000 not in range 0 to 65535"},
      {{"--port", "1", "--bogus"}, 2, "", "holmfast-server: The following argument was not expected: --bogus"},
      {{"--demo"}, 2, "", "holmfast-server: --demo requires --port"},
      {{"--http-root", "/"}, 2, "", "holmfast-server: --http-root needs --http-port is required"},
      {{"--http-port", "0"}, 2, "", "holmfast-server: --http-port requires --http-root"},
      {{"--http-root", "/no/such/folder", "--http-port", "0"}, 2, "",
       "holmfast-server: --http-root: Directory does not exist: /no/such/folder"},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const auto& a : c.args) args += " " + a;
    SCOPED_TRACE("holmfast-server" + args);
    const auto run = Run(c.args);
    EXPECT_EQ(run.code, c.exitCode);
    // Only the beginning of stdout is compared, because the help text goes on after its first
    // line; stderr below is compared whole.
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    EXPECT_EQ(run.err, *c.err ? c.err + std::string(kMore) : "");
  }
  const std::string help = Run({"--help"}).out;
  for (const char* option : {"--port", "--bind", "--close-after", "--reset", "--pieces", "--delay", "--seed", "--demo",
                             "--http-root", "--http-port", "--verbose"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST_F(ServerTest, APortTakenAlreadyIsAFailure) {
  asio::io_context io;
  // Port 0 lets the system choose a free port, and `taken` holds it through the run below, so the
  // server's own bind must fail.
  asio::ip::tcp::acceptor taken(io, {asio::ip::address_v4::loopback(), 0});
  const std::string port = std::to_string(taken.local_endpoint().port());
  const auto run = Run({"--port", port});
  // A failure while starting up gives 1, apart from the 2 of a usage error.
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "holmfast-server: cannot listen on 127.0.0.1:" + port + ": Address already in use\n");
}

TEST_F(ServerTest, ServesBothPortsWithTheGameOptionsUntilASignal) {
  dir_.Write("root/version.json", "{\"version\":\"1.1.0\"}\n");
  Start({"--port", "0", "--close-after", "2", "--reset", "--pieces", "3", "--delay", "50", "--seed", "9", "-v",
         "--http-root", dir_ / "root", "--http-port", "0"});
  const std::uint16_t http = PortFrom("holmfast-server serving .*/root over HTTP on 127\\.0\\.0\\.1:(\\d+)\n");
  const std::uint16_t game = PortFrom("holmfast-server listening on 127\\.0\\.0\\.1:(\\d+)\n");
  ASSERT_NE(http, 0) << Output();
  ASSERT_NE(game, 0) << Output();

  asio::io_context io;
  asio::ip::tcp::socket client(io);
  client.connect({asio::ip::address_v4::loopback(), game});
  const Bytes a = ReferenceServer::MakeFrame(1, Bytes{1, 2, 3}), b = ReferenceServer::MakeFrame(2, Bytes{4}),
              c = ReferenceServer::MakeFrame(3, Bytes{});
  // All three frames go out in one write, so the server has to find the frame borders itself. With
  // --close-after 2 it answers the first two and the third gets nothing back.
  asio::write(client, asio::buffer(testing_support::Concat(testing_support::Concat(a, b), c)));
  std::error_code ec;
  int reads = 0;
  EXPECT_EQ(ReadToEnd(client, ec, &reads), testing_support::Concat(a, b)) << "two frames, then the close";
  // --reset makes the close abrupt: the client sees a connection reset where an ordinary close
  // would give eof.
  EXPECT_EQ(ec, asio::error::connection_reset);
  // The exact number of reads is not fixed, since TCP may join pieces that arrive close together;
  // more than one is enough to show the splitting.
  EXPECT_GT(reads, 1) << "in pieces, apart";

  asio::ip::tcp::socket browser(io);
  browser.connect({asio::ip::address_v4::loopback(), http});
  // "Connection: close" makes the server end the connection after its answer, which is what lets
  // ReadToEnd return.
  asio::write(browser, asio::buffer(std::string("GET /version.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")));
  const Bytes answer = ReadToEnd(browser, ec);
  const std::string text(answer.begin(), answer.end());
  EXPECT_TRUE(text.starts_with("HTTP/1.1 200 OK\r\n")) << text;
  EXPECT_TRUE(text.ends_with("\r\n\r\n{\"version\":\"1.1.0\"}\n")) << text;

  EXPECT_EQ(Stop(), 0);
  const std::string out = Output();
  for (const char* line : {"connection 1: accepted\n", "connection 1: frame 2, id 2, 1 body bytes\n",
                           "http GET /version.json: 200\n", "holmfast-server stopped: 1 connections, 2 frames\n",
                           "holmfast-server stopped serving HTTP after 1 requests\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

// Connects `player` to the demo game's port and sends the login of "ada".
void LogInToTheDemoGame(std::uint16_t game, asio::ip::tcp::socket& player) {
  player.connect({asio::ip::address_v4::loopback(), game});
  DemoGameServer::Fields login;
  login.text[1] = {"ada"};
  asio::write(player, asio::buffer(ReferenceServer::MakeFrame(DemoGameServer::kLoginRequest, DemoGameServer::Body(login))));
}

TEST_F(ServerTest, TheDemoGameAnswersALogin) {
  Start({"--port", "0", "--demo"});
  const std::uint16_t game = PortFrom("holmfast-server \\(demo game\\) listening on 127\\.0\\.0\\.1:(\\d+)\n");
  ASSERT_NE(game, 0) << Output();
  asio::io_context io;
  asio::ip::tcp::socket player(io);
  LogInToTheDemoGame(game, player);
  std::uint8_t header[6];
  // asio::read waits for all six bytes, where read_some could return with fewer. The message id is
  // the little-endian pair at offsets 4 and 5.
  asio::read(player, asio::buffer(header));
  EXPECT_EQ(engine::LoadLittle<std::uint16_t>(header + 4), DemoGameServer::kLoginReply);
  EXPECT_EQ(Stop(), 0);
  EXPECT_NE(Output().find("holmfast-server stopped: 1 connections, 1 frames\n"), std::string::npos) << Output();
}

TEST_F(ServerTest, TheStatusLineCountsPlayersAndMessages) {
  Start({"--port", "0", "--demo", "--status"});
  const std::uint16_t game = PortFrom("holmfast-server \\(demo game\\) listening on 127\\.0\\.0\\.1:(\\d+)\n");
  ASSERT_NE(game, 0) << Output();
  asio::io_context io;
  asio::ip::tcp::socket player(io);
  LogInToTheDemoGame(game, player);
  // The reply and the player list: two frames out for one in, within the
  // second a line covers (or across two lines).
  const std::regex line("status: 1 players, 1 connections, (\\d+) msg/s in, (\\d+) msg/s out, [0-9.]+ MiB\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int in = 0, out = 0;
  while (in < 1 && std::chrono::steady_clock::now() < deadline) {
    // Each pass takes the whole log again, so both sums restart from zero; otherwise lines seen in
    // an earlier pass would be counted twice.
    const std::string text = Output();
    in = out = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
      in += std::stoi((*it)[1]);
      out += std::stoi((*it)[2]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(in, 1) << Output();
  EXPECT_GE(out, 2) << Output();
  EXPECT_EQ(Stop(), 0);
}

}  // namespace
