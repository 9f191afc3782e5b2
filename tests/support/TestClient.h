#pragma once
// One more client in the test's process, beside the fixture's own: its
// context, an engine of its own on a manual clock, and what it logged.
// Code runs in it inside In(...); Frame() steps its engine.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace testing_support {

class TestClient {
 public:
  TestClient();
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Runs `work` with this client current.
  template <class F>
  decltype(auto) In(F&& work) {
    engine::ClientContext::Scope in(context);
    return work();
  }
  void Frame(double dt = 1.0 / 30);
  void Frames(int count, double dt = 1.0 / 30);

  // Everything logged in this client so far, of one type.
  std::vector<std::string> Messages(engine::LogType type) const;

  engine::ClientContext context;
  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;

 private:
  int listener_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::pair<engine::LogType, std::string>> log_;
};

}  // namespace testing_support
