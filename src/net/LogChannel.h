#pragma once
// The message log channel of one network manager (SendUDPMessage):
// scripts log protocol messages to the global script
// function "logMsg", to a local UDP listener, or nowhere, by msgLogType.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Holmfast {

class ScriptDispatch;

class LogChannel {
 public:
  static constexpr std::size_t kMaxDatagram = 65536;

  explicit LogChannel(ScriptDispatch& scripts);
  ~LogChannel();
  LogChannel(const LogChannel&) = delete;
  LogChannel& operator=(const LogChannel&) = delete;

  // 0 off (closes the socket), 1 UDP to 127.0.0.1, 2 the script "logMsg";
  // scripts see it as NetworkManager.msgLogType.
  std::int32_t msgLogType = 2;

  void SendUDPMessage(const std::string& buff, std::int32_t port, std::int32_t op);
  // Closes and forgets the UDP socket, if there is one.
  void Close();
  bool HasSocket() const { return socket_ != nullptr; }

 private:
  struct Socket;

  ScriptDispatch& scripts_;
  std::unique_ptr<Socket> socket_;
};

}  // namespace Holmfast
