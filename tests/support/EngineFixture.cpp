/*
 * Gives a test an engine on a manual clock and a record of what was logged. Frame moves the clock
 * and then ticks, so game time does not depend on real time. The listener writes the record and
 * the query methods read it under one mutex, because messages may come from other threads.
 */
#include "support/EngineFixture.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "engine/core/ThreadPool.h"

namespace testing_support {
namespace {
std::mutex logMutex;
}

EngineFixture::EngineFixture() {
  auto manual = std::make_unique<engine::ManualClock>();
  // The pointer is taken before the move; the engine owns the clock from then on.
  clock = manual.get();
  engine = std::make_unique<engine::Engine>(std::move(manual));
  engine::Log::SetConsoleEnabled(false);
  listener_ = engine::Log::AddListener([this](engine::LogType type, std::string_view message) {
    std::lock_guard lock(logMutex);
    log.push_back({type, std::string(message)});
  });
}

EngineFixture::~EngineFixture() {
  // The engine goes first, while the listener is still attached, so messages from its shutdown
  // still reach the record.
  engine.reset();
  engine::Log::RemoveListener(listener_);
}

void EngineFixture::Frame(double dt) {
  clock->Advance(dt);
  engine->Tick();
}

void EngineFixture::Frames(int count, double dt) {
  for (int i = 0; i < count; ++i) Frame(dt);
}

bool EngineFixture::FramesUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    Frame();
  }
  bool ok = done();
  EXPECT_TRUE(ok) << "condition not reached within " << limit << " frames";
  return ok;
}

// Waits for the shared pool to be idle before each frame, so the count does not hang on thread
// speed. It is 0 when the condition holds at once, and -1 when it fails even after the last frame.
int EngineFixture::FramesUntilSettled(const std::function<bool()>& done, int limit) {
  for (int frames = 0; frames < limit; ++frames) {
    if (done()) return frames;
    EXPECT_TRUE(engine::ThreadPool::Shared().WaitIdle(std::chrono::seconds(30)));
    Frame();
  }
  return done() ? limit : -1;
}

bool EngineFixture::Logged(engine::LogType type, const std::string& message) const {
  std::lock_guard lock(logMutex);
  for (auto& e : log)
    if (e.type == type && e.message == message) return true;
  return false;
}

bool EngineFixture::LoggedContaining(engine::LogType type, const std::string& part) const {
  std::lock_guard lock(logMutex);
  for (auto& e : log)
    if (e.type == type && e.message.find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> EngineFixture::Messages(engine::LogType type) const {
  std::lock_guard lock(logMutex);
  std::vector<std::string> out;
  for (auto& e : log)
    if (e.type == type) out.push_back(e.message);
  return out;
}

}  // namespace testing_support
