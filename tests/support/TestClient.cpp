/*
 * Builds, steps and tears down a second client, entering its context to create and destroy the
 * engine.
 */
#include "support/TestClient.h"

namespace testing_support {

TestClient::TestClient() {
  In([this] {
    auto manual = std::make_unique<engine::ManualClock>();
    // Taken before the move: the engine owns the clock, so this pointer is good only while the
    // engine lives.
    clock = manual.get();
    engine = std::make_unique<engine::Engine>(std::move(manual));
    engine::Log::SetConsoleEnabled(false);
    listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view message) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(type, std::string(message));
    });
  });
}

TestClient::~TestClient() {
  In([this] {
    // The engine goes first, so the listener still records what it logs while shutting down.
    engine.reset();
    engine::Log::RemoveListener(listener_);
  });
}

void TestClient::Frame(double dt) {
  clock->Advance(dt);
  engine->Tick();
}

void TestClient::Frames(int count, double dt) {
  for (int i = 0; i < count; ++i) Frame(dt);
}

std::vector<std::string> TestClient::Messages(engine::LogType type) const {
  std::lock_guard lock(logMutex_);
  std::vector<std::string> out;
  for (auto& [t, message] : log_)
    if (t == type) out.push_back(message);
  return out;
}

}  // namespace testing_support
