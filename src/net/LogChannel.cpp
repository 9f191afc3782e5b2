/*
 * Delivers one log message to the place msgLogType names at the moment of the call: a script call,
 * one datagram to loopback, or nowhere. The first UDP send opens the socket and later ones reuse
 * it. A change from 1 to 2 leaves it open; Close runs on a send in mode 0 or at destruction.
 */
#include "net/LogChannel.h"

#include <asio.hpp>
#include <cstring>
#include <vector>

#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"
#include "net/KvNet.h"
#include "net/ScriptDispatch.h"
#include "net/UtilNet.h"

namespace Holmfast {

using engine::Log;

struct LogChannel::Socket {
  asio::ip::udp::socket socket{KvCore::NetIoContext()};
};

LogChannel::LogChannel(ScriptDispatch& scripts) : scripts_(scripts) {}

// Defined here because the unique_ptr can destroy a Socket only where that type is complete.
LogChannel::~LogChannel() { Close(); }

void LogChannel::Close() {
  if (!socket_) return;
  std::error_code ignored;
  socket_->socket.close(ignored);
  socket_.reset();
}

void LogChannel::SendUDPMessage(const std::string& buff, std::int32_t port, std::int32_t op) {
  switch (msgLogType) {
    case 2:
      scripts_.CallGlobal("logMsg", {engine::Variant(op), engine::Variant(buff)});
      return;
    case 1: {
      if (!socket_) {
        // Held in a local until open succeeds, so a failure leaves socket_ null and the next
        // message tries again.
        auto channel = std::make_unique<Socket>();
        std::error_code ec;
        channel->socket.open(asio::ip::udp::v4(), ec);
        if (ec) {
          Log::Error("SendUDPMessage: " + ec.message());
          return;
        }
        socket_ = std::move(channel);
      }
      const std::string payload = Util::CompressStringToBase64(buff);
      const std::size_t length = 8 + payload.size();
      if (length > kMaxDatagram) {
        Util::LogError("消息管理器处理消息超长 pid:" + std::to_string(op) + "  length:" + std::to_string(length));
        return;
      }
      std::vector<std::uint8_t> datagram(length);
      // The header is op in bytes 0 to 3 and the payload size in bytes 4 to 7, little-endian; a
      // 16-character payload makes a 24-byte datagram.
      engine::StoreLittle(datagram.data(), static_cast<std::uint32_t>(op));
      engine::StoreLittle(datagram.data() + 4, static_cast<std::uint32_t>(payload.size()));
      std::memcpy(datagram.data() + 8, payload.data(), payload.size());
      std::error_code ec;
      socket_->socket.send_to(asio::buffer(datagram),
                              asio::ip::udp::endpoint(asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port)),
                              0, ec);
      if (ec) Log::Error("SendUDPMessage: " + ec.message());
      return;
    }
    case 0:
      Close();
      return;
    default:
      return;
  }
}

}  // namespace Holmfast
