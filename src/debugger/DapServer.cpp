/*
 * Carries framed messages between one TCP client and its caller, without a thread of its own. Poll
 * accepts, reads and cuts what has arrived; Send frames one message and writes it piece by piece;
 * Wait sleeps until either socket has something, so a caller loops over Poll and Wait. client_ is
 * the state they share: it is empty while nobody is attached, and Close empties it after an error
 * on either path.
 */
#include "debugger/DapServer.h"

#include <poll.h>

#include <stdexcept>

#include "engine/core/Log.h"

namespace debugger {

DapServer::DapServer(const std::string& address, int port) : acceptor_(io_) {
  asio::error_code ec;
  const auto ip = asio::ip::make_address(address, ec);
  if (ec) throw std::runtime_error("debugger: not an address: " + address);
  asio::ip::tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(1, ec);
  if (!ec) acceptor_.non_blocking(true, ec);
  if (ec)
    throw std::runtime_error("debugger: cannot listen on " + address + ":" + std::to_string(port) + ": " +
                             ec.message());
  // Read back from the socket, because with port 0 the system has picked the number.
  port_ = acceptor_.local_endpoint().port();
}

std::vector<nlohmann::json> DapServer::Poll() {
  std::vector<nlohmann::json> messages;
  asio::error_code ec;
  for (;;) {
    asio::ip::tcp::socket incoming(io_);
    acceptor_.accept(incoming, ec);
    if (ec) break;
    if (client_) continue;  // one client at a time: the newcomer is closed
    incoming.non_blocking(true, ec);
    incoming.set_option(asio::ip::tcp::no_delay(true), ec);
    client_.emplace(std::move(incoming));
    // A fresh reader, or the tail of a message the last client left unfinished would be taken as
    // the start of this one's.
    reader_ = DapReader();
    engine::Log::Info("debugger: a client attached");
  }
  if (!client_) return messages;
  char bytes[8192];
  for (;;) {
    const std::size_t n = client_->read_some(asio::buffer(bytes), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) break;
    if (ec) {
      Close();
      return messages;
    }
    reader_.Feed(std::string_view(bytes, n));
  }
  std::string error;
  while (auto message = reader_.Next(error)) messages.push_back(std::move(*message));
  if (!error.empty()) {
    engine::Log::Warning("debugger: the client sent " + error + "; closing it");
    Close();
  }
  return messages;
}

void DapServer::Wait(int milliseconds) {
  // poll skips a negative descriptor, so without a client it waits for the acceptor alone.
  pollfd fds[2] = {{acceptor_.native_handle(), POLLIN, 0}, {client_ ? client_->native_handle() : -1, POLLIN, 0}};
  ::poll(fds, 2, milliseconds);
}

void DapServer::Send(const nlohmann::json& message) {
  if (!client_) return;
  const std::string bytes = FrameMessage(message);
  std::size_t sent = 0;
  asio::error_code ec;
  while (sent < bytes.size()) {
    sent += client_->write_some(asio::buffer(bytes.data() + sent, bytes.size() - sent), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
      // The send buffer is full: wait up to a second for room, then try the rest from `sent`.
      pollfd fd{client_->native_handle(), POLLOUT, 0};
      ::poll(&fd, 1, 1000);
    } else if (ec) {
      Close();
      return;
    }
  }
}

void DapServer::Close() {
  if (!client_) return;
  asio::error_code ec;
  client_->close(ec);
  client_.reset();
  engine::Log::Info("debugger: the client went away");
}

}  // namespace debugger
