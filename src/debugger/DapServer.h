#pragma once
// The debugger's TCP end: listens on one address and port, takes one client
// at a time (a second one is closed at once while the first is attached),
// and reads and writes framed messages. Polled from the main thread, never
// blocking for input: each Poll takes what has arrived.
#include <asio.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "debugger/DapWire.h"

namespace debugger {

class DapServer {
 public:
  // Throws std::runtime_error when the address cannot be listened on.
  // Port 0 takes a free one (see port()).
  DapServer(const std::string& address, int port);
  int port() const { return port_; }

  // Accepts a waiting client, reads what it sent; the messages complete so
  // far. A client that went away, or sent what cannot be read, is closed
  // (connected() turns false).
  std::vector<nlohmann::json> Poll();
  // Waits up to `milliseconds` for input from the client or a new client.
  void Wait(int milliseconds);
  bool connected() const { return client_.has_value(); }
  void Send(const nlohmann::json& message);
  void Close();

 private:
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  std::optional<asio::ip::tcp::socket> client_;
  DapReader reader_;
  int port_ = 0;
};

}  // namespace debugger
