#pragma once
// One load bot: a client of its own (context, engine on the real clock,
// the host object that starts the package's scripts, the network manager,
// timers and dispatcher) with no display, sound or video: UI objects the
// scripts make are made and never drawn. Once "game.Main" has returned, the
// bot script runs in the client's state with the global `bot` (Bot_lua.cpp),
// and plays as a player would. What it meets is counted in its report.
//
// A bot lives on the thread that made it: it is made, stepped and destroyed
// there. Its settings are shared, read-only, by every bot of a run.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ClientContext.h"
#include "net/ScriptDispatch.h"
#include "tools/bots/BotReport.h"

namespace engine {
class Engine;
}

namespace Holmfast::bots {

// What every bot of a run shares.
struct BotSettings {
  std::string package;   // the built game's folder
  std::string dataRoot;  // each bot's data folder is below it, "bot-<id>"
  std::string host = "127.0.0.1";
  std::uint16_t port = 0;
  std::string scriptName = "bot.lua";
  std::string script;    // the bot script's source
  std::uint32_t seed = 1;
  std::uint64_t count = 1;         // bots in the whole run, all shards
  double startTimeoutSeconds = 30;  // for "game.Main" to return
};

// Counters a pool's progress line reads while its bots run.
struct LiveCounters {
  std::atomic<std::int64_t> connected{0};
  std::atomic<std::uint64_t> messagesOut{0};
  std::atomic<std::uint64_t> messagesIn{0};
  std::atomic<std::uint64_t> errors{0};
};

class Bot final : public TrafficObserver {
 public:
  // The bot's seed: the run's seed and its id, mixed.
  static std::uint32_t SeedOf(std::uint32_t runSeed, std::uint64_t id);

  Bot(const BotSettings& settings, std::uint64_t id, LiveCounters& live);
  ~Bot() override;
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // One frame; false once the bot has ended (its script called bot.Done(),
  // raised at its top level, or the game did not start in time).
  bool Step();
  // Its report so far (bots = 1).
  const BotReport& report() const { return report_; }

  // ---- the script's `bot` ----
  std::uint64_t id() const { return id_; }
  std::uint32_t seed() const { return seed_; }
  const BotSettings& settings() const { return settings_; }
  void Begin(std::string_view type);
  // The time since Begin(type) in ms, marked; a negative value without a Begin.
  double End(std::string_view type);
  void Mark(std::string_view type, double ms);
  void Done() { done_ = true; }
  void Error(std::string_view kind);

 private:
  enum class Phase { Starting, Playing, Ended };

  void OnSent(std::uint16_t id) override;
  void OnDelivered(std::int32_t id) override;
  void OnState(KvCore::ENetworkState state) override;
  void OnLog(bool exception);
  // The connection that was up is not, in state `why`.
  void Lost(KvCore::ENetworkState why);
  void StartScript();
  void End();

  const BotSettings& settings_;
  const std::uint64_t id_;
  const std::uint32_t seed_;
  LiveCounters& live_;
  BotReport report_;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> begun_;
  Phase phase_ = Phase::Starting;
  bool done_ = false;
  bool connected_ = false;
  bool reconnecting_ = false;
  bool quiet_ = false;  // the bot script's own start: its failure is counted once, as itself
  int listener_ = 0;
  std::chrono::steady_clock::time_point startBy_;
  engine::ClientContext context_;
  std::unique_ptr<engine::Engine> engine_;
};

// Makes the global `bot` of the client's running state for `bot`.
void InstallBotApi(Bot& bot);

}  // namespace Holmfast::bots
