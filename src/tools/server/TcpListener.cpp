#include "tools/server/TcpListener.h"

#include <fmt/format.h>

#include <chrono>

namespace Holmfast {
namespace {

// The process or the system has no descriptor (or no memory) for another
// socket; the connection stays queued until one is freed.
bool OutOfDescriptors(const std::error_code& ec) {
  return ec == asio::error::no_descriptors || ec == std::errc::too_many_files_open_in_system ||
         ec == asio::error::no_buffer_space || ec == asio::error::no_memory;
}

constexpr std::chrono::milliseconds kRetry{100};

}  // namespace

TcpListener::TcpListener(asio::io_context& io, LogSink warn, LogSink log)
    : acceptor_(io), retry_(io), warn_(std::move(warn)), log_(std::move(log)) {}

bool TcpListener::Open(const std::string& bind, std::uint16_t port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    std::error_code ignored;
    acceptor_.close(ignored);
    return false;
  };
  std::error_code ec;
  const auto address = asio::ip::make_address(bind, ec);
  if (ec) return fail(fmt::format("{0} is not an address: {1}", bind, ec.message()));
  const asio::ip::tcp::endpoint endpoint(address, port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) port_ = acceptor_.local_endpoint(ec).port();
  if (ec) return fail(fmt::format("cannot listen on {0}:{1}: {2}", bind, port, ec.message()));
  return true;
}

void TcpListener::Accept(Accepted accepted) {
  accepted_ = std::move(accepted);
  Next();
}

void TcpListener::Close() {
  std::error_code ignored;
  acceptor_.close(ignored);
  retry_.cancel();
}

void TcpListener::Next() {
  acceptor_.async_accept([this](const std::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (OutOfDescriptors(ec)) {
      RetryLater(ec);
      return;
    }
    if (ec) {
      log_("accept failed: " + ec.message());
    } else {
      outOfDescriptors_ = false;
      accepted_(std::move(socket));
    }
    Next();
  });
}

void TcpListener::RetryLater(const std::error_code& why) {
  // The queued connection keeps the listener readable, so trying again at
  // once would fail the same way, as fast as the thread can run.
  if (!outOfDescriptors_) {
    outOfDescriptors_ = true;
    warn_(fmt::format("cannot accept: {0}; retrying", why.message()));
  }
  retry_.expires_after(kRetry);
  retry_.async_wait([this](const std::error_code& ec) {
    if (!ec && acceptor_.is_open()) Next();
  });
}

}  // namespace Holmfast
