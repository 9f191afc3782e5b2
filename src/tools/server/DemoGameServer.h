#pragma once
// The demo game's server side, on the reference server's frames and cipher:
// players log in by name, see who else is in the lobby, and talk in one
// chat room. Every message body is a signed 32-bit little-endian byte count
// and then a protocol buffers message of demo/proto/demo.proto:
//
//   id    message                 direction
//   2001  demo.LoginRequest       client -> server
//   2002  demo.LoginReply         server -> that client
//   2003  demo.PlayerList         server -> every player, whenever one comes or goes
//   2004  demo.ChatSend           client -> server
//   2005  demo.ChatMessage        server -> every player, the sender included
//
// Any other message is echoed, as the reference server does, so the demo's
// plain and greeting messages still come back. A chat line from a client
// that has not logged in is dropped; a name already in the lobby, or an
// empty one, is refused in the reply.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/server/ReferenceServer.h"

namespace Holmfast {

class DemoGameServer {
 public:
  static constexpr std::uint16_t kLoginRequest = 2001;
  static constexpr std::uint16_t kLoginReply = 2002;
  static constexpr std::uint16_t kPlayerList = 2003;
  static constexpr std::uint16_t kChatSend = 2004;
  static constexpr std::uint16_t kChatMessage = 2005;

  // A reference server with these options whose messages this answers;
  // start it through server().
  explicit DemoGameServer(ReferenceServer::Options options = {});
  ReferenceServer& server() { return server_; }
  const ReferenceServer& server() const { return server_; }
  // Players logged in now; any thread.
  std::size_t Players() const { return playerCount_.load(std::memory_order_relaxed); }

  // The fields of the demo's messages, in their wire form.
  struct Fields {
    std::map<int, std::vector<std::string>> text;  // length-delimited fields, by number
    std::map<int, std::uint64_t> number;           // varint fields, by number
  };
  static std::vector<std::uint8_t> Encode(const Fields& fields);
  // False for bytes that are not a protocol buffers message.
  static bool Decode(const std::vector<std::uint8_t>& bytes, Fields& fields);
  // The message body: the byte count, then the message.
  static std::vector<std::uint8_t> Body(const Fields& fields);
  static bool FromBody(const std::vector<std::uint8_t>& body, Fields& fields);

 private:
  std::vector<ReferenceServer::Message> OnMessage(int connection, const ReferenceServer::Message& message);
  void OnClose(int connection);
  void Broadcast(std::uint16_t id, const Fields& fields);
  void BroadcastPlayers();

  // Server thread only: the logged-in players by connection.
  std::map<int, std::string> players_;
  std::atomic<std::size_t> playerCount_{0};
  // Last, so it stops (and its handlers end) before the players go.
  ReferenceServer server_;
};

}  // namespace Holmfast
