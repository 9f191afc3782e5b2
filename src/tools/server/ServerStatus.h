#pragma once
// The server's side of a load test, as a line (holmfast-server --status
// prints one a second):
//   "status: 200 players, 200 connections, 210 msg/s in, 42000 msg/s out, 14.2 MiB"
// Rates are over the time since the previous line; players only for the
// demo game.
#include <chrono>
#include <cstdint>
#include <string>

namespace Holmfast {

class DemoGameServer;
class ReferenceServer;

class ServerStatus {
 public:
  ServerStatus(const ReferenceServer& server, const DemoGameServer* game);
  std::string Line();

 private:
  const ReferenceServer& server_;
  const DemoGameServer* game_;
  std::chrono::steady_clock::time_point last_;
  std::uint64_t lastIn_ = 0, lastOut_ = 0;
};

}  // namespace Holmfast
