#include "tools/server/ServerStatus.h"

#include <fmt/format.h>

#include "host/ProcessMemory.h"
#include "tools/server/DemoGameServer.h"
#include "tools/server/ReferenceServer.h"

namespace Holmfast {

ServerStatus::ServerStatus(const ReferenceServer& server, const DemoGameServer* game)
    : server_(server),
      game_(game),
      last_(std::chrono::steady_clock::now()),
      lastIn_(server.FramesReceived()),
      lastOut_(server.FramesSent()) {}

std::string ServerStatus::Line() {
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::max(1e-3, std::chrono::duration<double>(now - last_).count());
  const std::uint64_t in = server_.FramesReceived(), out = server_.FramesSent();
  std::string line = "status: ";
  if (game_) line += fmt::format("{0} players, ", game_->Players());
  line += fmt::format("{0} connections, {1:.0f} msg/s in, {2:.0f} msg/s out, {3:.1f} MiB", server_.OpenConnections(),
                      static_cast<double>(in - lastIn_) / seconds, static_cast<double>(out - lastOut_) / seconds,
                      ResidentBytes() / (1024 * 1024));
  last_ = now;
  lastIn_ = in;
  lastOut_ = out;
  return line;
}

}  // namespace Holmfast
