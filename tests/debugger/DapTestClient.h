#pragma once
// An editor's end of a debugging session in the test's own thread: it
// connects to the session's port, sends requests and reads what comes back
// without blocking, so that the session, served by the same thread, can
// answer between its reads.
#include <asio.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "debugger/DapWire.h"

namespace debugger_test {

class DapTestClient {
 public:
  explicit DapTestClient(int port) : socket_(io_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    socket_.non_blocking(true);
  }

  void Send(const std::string& command, nlohmann::json arguments = nlohmann::json::object()) {
    const std::string bytes = debugger::FrameMessage(
        {{"seq", seq_++}, {"type", "request"}, {"command", command}, {"arguments", std::move(arguments)}});
    socket_.non_blocking(false);
    asio::write(socket_, asio::buffer(bytes));
    socket_.non_blocking(true);
  }

  // What has arrived so far, in order.
  std::vector<nlohmann::json> Read() {
    char bytes[8192];
    asio::error_code ec;
    for (;;) {
      const std::size_t n = socket_.read_some(asio::buffer(bytes), ec);
      if (ec) break;
      reader_.Feed(std::string_view(bytes, n));
    }
    std::vector<nlohmann::json> messages;
    std::string error;
    while (auto message = reader_.Next(error)) messages.push_back(std::move(*message));
    return messages;
  }

  // Serves with `serve` and reads until a message satisfies `wanted`
  // (false after `rounds` rounds).
  std::optional<nlohmann::json> WaitFor(const std::function<bool(const nlohmann::json&)>& wanted,
                                        const std::function<void()>& serve, int rounds = 2000) {
    for (int i = 0; i < rounds; ++i) {
      serve();
      for (auto& message : Read())
        if (wanted(message)) return message;
    }
    return std::nullopt;
  }

  static bool IsResponse(const nlohmann::json& m, const std::string& command) {
    return m.value("type", "") == "response" && m.value("command", "") == command;
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  debugger::DapReader reader_;
  int seq_ = 1;
};

}  // namespace debugger_test
