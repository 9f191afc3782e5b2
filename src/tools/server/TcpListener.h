#pragma once
// The listening socket of a server and its accept loop, on the server's own
// I/O context: every accepted socket goes to the owner's callback. When the
// process or the system has no descriptor left for another socket, the
// waiting connections keep the listener readable, so it says so once and
// tries again every 100 ms instead of spinning, and serves them as
// descriptors come free.
//
// Runs on the I/O context's thread, except Open, which comes before it runs.
#include <asio.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace Holmfast {

class TcpListener {
 public:
  using Accepted = std::function<void(asio::ip::tcp::socket socket)>;
  using LogSink = std::function<void(const std::string& line)>;

  // `warn` hears trouble of the server itself (out of descriptors), `log`
  // the rest (a failed accept).
  TcpListener(asio::io_context& io, LogSink warn, LogSink log);

  // Binds and listens; false with the reason in *error ("cannot listen on
  // 127.0.0.1:80: ...", "x is not an address: ...").
  bool Open(const std::string& bind, std::uint16_t port, std::string* error);
  // Accepts until Close, handing each socket to `accepted`.
  void Accept(Accepted accepted);
  void Close();
  std::uint16_t port() const { return port_; }

 private:
  void Next();
  void RetryLater(const std::error_code& why);

  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer retry_;
  LogSink warn_, log_;
  Accepted accepted_;
  std::uint16_t port_ = 0;
  bool outOfDescriptors_ = false;  // said once until an accept succeeds
};

}  // namespace Holmfast
