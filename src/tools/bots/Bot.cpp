#include "tools/bots/Bot.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "net/KvNet.h"
#include "net/NetworkManager.h"
#include "script/LuaManager.h"
#include "startup/StartUpCommand.h"

namespace Holmfast::bots {
namespace {

LuaManager* ScriptHost() { return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua); }
NetworkManager* Network() { return AppFacade::Instance().GetManager<NetworkManager>(ManagerName::Network); }

}  // namespace

std::uint32_t Bot::SeedOf(std::uint32_t runSeed, std::uint64_t id) {
  // splitmix64: neighbouring ids get unrelated seeds.
  std::uint64_t z = (static_cast<std::uint64_t>(runSeed) << 32 | 0x9E3779B9u) + id * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

Bot::Bot(const BotSettings& settings, std::uint64_t id, LiveCounters& live)
    : settings_(settings), id_(id), seed_(SeedOf(settings.seed, id)), live_(live) {
  report_.bots = 1;
  startBy_ = std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(settings.startTimeoutSeconds));
  engine::ClientContext::Scope in(context_);
  engine::Log::SetConsoleEnabled(false);
  listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view) {
    if (type == engine::LogType::Error || type == engine::LogType::Exception)
      OnLog(type == engine::LogType::Exception);
  });
  const std::string data = settings.dataRoot + "/bot-" + std::to_string(id);
  std::filesystem::create_directories(data);
  // The desktop player's start, without its display: the package as the
  // research platform runs it, and the host object whose Main starts it.
  engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
  engine::Application::SetFolders(settings.package, data, settings.package + "/StreamingAssets");
  engine::Screen::SetDisplay({1280, 720});
  StartUpOptions::OfThisClient().console = false;
  engine_ = std::make_unique<engine::Engine>();
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
}

Bot::~Bot() {
  engine::ClientContext::Scope in(context_);
  End();
  engine::Log::RemoveListener(listener_);
}

bool Bot::Step() {
  if (phase_ == Phase::Ended) return false;  // ended at its start
  engine::ClientContext::Scope in(context_);
  engine_->Tick();
  if (phase_ == Phase::Starting) {
    if (NetworkManager* net = Network()) net->scripts().SetObserver(this);
    if (LuaManager* host = ScriptHost(); host && host->running()) {
      StartScript();
    } else if (std::chrono::steady_clock::now() > startBy_) {
      Error("game did not start");
      End();
    }
  }
  if (done_) End();
  return phase_ != Phase::Ended;
}

void Bot::StartScript() {
  phase_ = Phase::Playing;
  InstallBotApi(*this);
  quiet_ = true;
  const bool ok = ScriptHost()->DoString(settings_.script, "@" + settings_.scriptName);
  quiet_ = false;
  if (!ok) {
    Error("bot script raised");
    End();
  }
}

void Bot::End() {
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Ended;
  if (NetworkManager* net = Network()) net->scripts().SetObserver(nullptr);
  if (connected_) live_.connected.fetch_sub(1, std::memory_order_relaxed);
  connected_ = false;
  // Its objects go with the engine, the connection with them.
  engine_.reset();
  report_.finished = done_ ? 1 : 0;
}

void Bot::Begin(std::string_view type) {
  const auto now = std::chrono::steady_clock::now();
  if (auto it = begun_.find(type); it != begun_.end())
    it->second = now;
  else
    begun_.emplace(std::string(type), now);
}

double Bot::End(std::string_view type) {
  auto it = begun_.find(type);
  if (it == begun_.end()) return -1;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - it->second).count();
  begun_.erase(it);
  Mark(type, ms);
  return ms;
}

void Bot::Mark(std::string_view type, double ms) {
  auto it = report_.latency.find(type);
  if (it == report_.latency.end()) it = report_.latency.emplace(std::string(type), LatencyHistogram{}).first;
  it->second.Add(ms);
}

void Bot::Error(std::string_view kind) {
  auto it = report_.errors.find(kind);
  if (it == report_.errors.end()) it = report_.errors.emplace(std::string(kind), 0).first;
  ++it->second;
  live_.errors.fetch_add(1, std::memory_order_relaxed);
}

void Bot::OnLog(bool exception) {
  if (!quiet_) Error(exception ? "exception logged" : "error logged");
}

void Bot::OnSent(std::uint16_t id) {
  ++report_.messages[id].out;
  live_.messagesOut.fetch_add(1, std::memory_order_relaxed);
}

void Bot::OnDelivered(std::int32_t id) {
  ++report_.messages[id].in;
  live_.messagesIn.fetch_add(1, std::memory_order_relaxed);
}

void Bot::OnState(KvCore::ENetworkState state) {
  switch (state) {
    case KvCore::E_NWS_CONNECTING: reconnecting_ = false; break;
    case KvCore::E_NWS_RECONNECTING:
      // A lost connection is reported so when the policy reconnects at once;
      // the one lost is the manager's previous one now.
      reconnecting_ = true;
      if (NetworkManager* net = Network(); net && net->lastNet()) Lost(net->lastNet()->State());
      break;
    case KvCore::E_NWS_CONNECTED:
      ++(reconnecting_ ? report_.reconnects : report_.connects);
      if (!connected_) live_.connected.fetch_add(1, std::memory_order_relaxed);
      connected_ = true;
      break;
    case KvCore::E_NWS_CONNECTED_FAILED: Error(reconnecting_ ? "reconnect failed" : "connect failed"); break;
    default:
      if (state == KvCore::E_SOCKET_DISCONNECT_WATI || state > KvCore::E_NWS_CONNECTED_FAILED) Lost(state);
      break;
  }
}

void Bot::Lost(KvCore::ENetworkState why) {
  if (!connected_) return;
  ++report_.disconnects;
  // The client's own failures, not the peer's close: a malformed frame or
  // too many messages waiting for the scripts, a full send ring, a failed send.
  if (why == KvCore::E_NWS_DISCONNECT_RECV_1 || why == KvCore::E_NWS_DISCONNECT_SEND_0 ||
      why == KvCore::E_NWS_DISCONNECT_SEND_1)
    Error("connection lost: " + KvCore::ENetworkStateName(why));
  live_.connected.fetch_sub(1, std::memory_order_relaxed);
  connected_ = false;
}

}  // namespace Holmfast::bots
