// holmfast-server: the reference game server (see docs/network.md), the demo
// game on it, and a patch server that serves a folder over HTTP (see
// docs/server.md); either port may be left out. It runs until SIGINT or
// SIGTERM.
#include <CLI/CLI.hpp>
#include <asio.hpp>
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <variant>

#include "codec/Chlxor.h"
#include "common/DescriptorLimit.h"
#include "tools/server/DemoGameServer.h"
#include "tools/server/HttpFileServer.h"
#include "tools/server/ReferenceServer.h"
#include "tools/server/ServerStatus.h"

namespace {

using Holmfast::DemoGameServer;
using Holmfast::HttpFileServer;
using Holmfast::ReferenceServer;

// Reads the command line into a Command, then runs the servers it asks for until a signal comes.
// ParseCommandLine gives either that Command or an exit code, and main passes only a Command on to
// Run. Run starts the HTTP server first and the game server second, then waits on an io_context of
// its own that carries just the signals and the status timer. After the wait it stops the servers
// and prints their totals.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // could not listen
constexpr int kExitUsage = 2;    // bad command line

// An empty optional means that server is never built; Run tests these two rather than any port
// number. The parser lets demo and status through only together with --port.
struct Command {
  std::optional<ReferenceServer::Options> game;  // the game port, if one is asked for
  std::optional<HttpFileServer::Options> http;   // the folder served, if one is asked for
  bool demo = false;                             // the game port runs the demo game
  bool status = false;                           // a status line a second
};

// The command, or the exit code when there is nothing to run (help, a usage
// error: both printed already).
std::variant<Command, int> ParseCommandLine(int argc, char** argv) {
  Command command;
  ReferenceServer::Options options;
  HttpFileServer::Options http;
  // Held as int so that -1 can mean "not given", which no value passing the 0 to 65535 check can
  // be. Port 0 is a real request, for a free port.
  int port = -1, httpPort = -1;
  CLI::App app{"holmfast-server: a reference game server speaking the Holmfast frame format and message cipher.\n"
               "Every frame is deciphered and echoed back unless a mode says otherwise. With --http-root it\n"
               "also serves a folder over HTTP, as a patch server does; either port may be left out."};
  app.name("holmfast-server");
  auto* portOption = app.add_option("--port,-p", port, "TCP port of the game; 0 picks a free one (printed)")
                         ->check(CLI::Range(0, 65535));
  // The text shown in the help is captured at this call, so the default comes from the Options
  // struct itself and need not be repeated in the description.
  app.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
  app.add_option("--close-after", options.closeAfter, "close a connection after answering N frames (0: never)")
      ->capture_default_str();
  app.add_flag("--reset", options.reset, "close connections with a reset (RST) instead of an orderly close");
  app.add_option("--pieces", options.pieces, "send every frame in random pieces of 1..N bytes (0: whole frames)")
      ->capture_default_str();
  app.add_option("--delay", options.delayMs, "wait MS milliseconds before every write (frame or piece)")
      ->capture_default_str();
  app.add_option("--seed", options.seed, "seed of the piece sizes")->capture_default_str();
  app.add_flag("--demo", command.demo, "run the demo game on the game port: login, a player list, a chat room")
      ->needs(portOption);
  auto* root = app.add_option("--http-root", http.root, "serve the files below DIR over HTTP (GET, HEAD, ranges)")
                   ->check(CLI::ExistingDirectory);
  app.add_option("--http-port", httpPort, "HTTP port; 0 picks a free one (printed)")
      ->check(CLI::Range(0, 65535))
      ->needs(root);
  app.add_flag("--verbose,-v", options.verbose, "print a line per connection, frame and HTTP request");
  app.add_flag("--status", command.status,
               "print a status line a second: players, connections, messages a second in and out, memory")
      ->needs(portOption);
  try {
    app.parse(argc, argv);
    // needs() cannot say "at least one of these", nor make --http-root demand a port, so both
    // rules are checked by hand. Throwing inside the try sends them through the same handler as
    // CLI11's own errors: --http-root DIR alone leaves httpPort at -1 and ends with kExitUsage.
    if (!*portOption && !*root) throw CLI::RequiredError("--port is required, or --http-root");
    if (*root && httpPort < 0) throw CLI::RequiredError("--http-root needs --http-port");
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help() << std::flush;
    return kExitOk;
  } catch (const CLI::ParseError& e) {
    std::cerr << fmt::format("holmfast-server: {0}\nRun with --help for more information.\n", e.what()) << std::flush;
    return kExitUsage;
  }
  // The options are copied into the command only when the port was asked for, as their defaults
  // alone must not start a server. The range check makes the cast to 16 bits lossless.
  if (*portOption) {
    options.port = static_cast<std::uint16_t>(port);
    command.game = options;
  }
  if (*root) {
    // There is one --bind and one --verbose for both servers, so the HTTP side takes its values
    // from the game's options.
    http.bind = options.bind;
    http.port = static_cast<std::uint16_t>(httpPort);
    http.verbose = options.verbose;
    command.http = http;
  }
  return command;
}

int Run(const Command& command) {
  // Every open connection takes a descriptor, so the limit is raised before either server starts
  // to listen.
  holmfast_app::RaiseDescriptorLimit();
  // Caught from before the first port is printed: whoever waits for that
  // line may stop the program at once.
  asio::io_context signals;
  // Building the set registers both signals. One that arrives before async_wait below is queued by
  // asio and delivered to that wait, so it is not lost while the servers start.
  asio::signal_set stop(signals, SIGINT, SIGTERM);
  const auto print = [](const std::string& line) { std::cout << line << std::endl; };
  std::string error;
  std::optional<HttpFileServer> files;
  if (command.http) {
    files.emplace(*command.http);
    // The log is set before Start, so that it is in place for the first connection.
    files->SetLog(print);
    if (!files->Start(&error)) {
      std::cerr << "holmfast-server: " << error << std::endl;
      return kExitFailure;
    }
    // The port is asked of the started server, not taken from the options: with --http-port 0 the
    // options still say 0.
    std::cout << fmt::format("holmfast-server serving {0} over HTTP on {1}:{2}", command.http->root,
                             command.http->bind, files->port())
              << std::endl;
  }
  std::optional<ReferenceServer> echo;
  std::optional<DemoGameServer> game;
  // Points into whichever of the two optionals gets filled, and stays null without a game port.
  // The optionals are declared in this scope so that the pointer holds until the function ends.
  ReferenceServer* server = nullptr;
  if (command.game) {
    Holmfast::Chlxor::Init();
    // emplace returns a reference to the new object. The demo game brings its own ReferenceServer,
    // reached through server(), so the code below treats both modes alike.
    server = command.demo ? &game.emplace(*command.game).server() : &echo.emplace(*command.game);
    server->SetLog(print);
    if (!server->Start(&error)) {
      std::cerr << "holmfast-server: " << error << std::endl;
      return kExitFailure;
    }
    std::cout << fmt::format("holmfast-server {0}listening on {1}:{2}", command.demo ? "(demo game) " : "",
                             command.game->bind, server->port())
              << std::endl;
  }

  // Once a second, on this thread, until the signal.
  std::optional<Holmfast::ServerStatus> status;
  asio::steady_timer tick(signals);
  // A std::function, because the callback has to name it to set the next wait. It captures by
  // reference, so it, the timer and the status must outlive run().
  std::function<void()> schedule = [&] {
    tick.expires_after(std::chrono::seconds(1));
    tick.async_wait([&](const std::error_code& ec) {
      // A cancelled wait arrives with an error and sets no new one.
      if (ec) return;
      std::cout << status->Line() << std::endl;
      schedule();
    });
  };
  if (command.status && server) {
    // The demo game is passed only when game holds one; dereferencing the empty optional in echo
    // mode would be undefined.
    status.emplace(*server, command.demo ? &*game : nullptr);
    schedule();
  }
  stop.async_wait([&](const std::error_code&, int) { tick.cancel(); });
  // Blocks while a wait is pending; the signal wait alone is enough to hold it when no status was
  // asked for.
  signals.run();
  if (server) {
    server->Stop();
    std::cout << fmt::format("holmfast-server stopped: {0} connections, {1} frames", server->AcceptedConnections(),
                             server->FramesReceived())
              << std::endl;
  }
  if (files) {
    files->Stop();
    std::cout << fmt::format("holmfast-server stopped serving HTTP after {0} requests", files->RequestsServed())
              << std::endl;
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  auto command = ParseCommandLine(argc, argv);
  // Once the int case has returned, the variant can only hold a Command, so std::get below cannot
  // throw.
  if (const int* exitCode = std::get_if<int>(&command)) return *exitCode;
  return Run(std::get<Command>(command));
}
