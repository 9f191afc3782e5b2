#pragma once
// A test fixture with a fresh client (ClientFixture) whose engine runs on a
// manual clock, stepped frame by frame, and a record of everything logged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/ClientFixture.h"

namespace testing_support {

struct LogEntry {
  engine::LogType type;
  std::string message;
};

class EngineFixture : public ClientFixture {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  // Advances the clock by `dt` seconds and runs one frame.
  void Frame(double dt = 1.0 / 30);
  void Frames(int count, double dt = 1.0 / 30);
  // Runs frames until `done` holds, failing the test after `limit` frames.
  // For waits on real I/O: each frame gives the workers a little real time.
  bool FramesUntil(const std::function<bool()>& done, int limit = 3000);
  // The number of frames until `done` holds, where before each frame the
  // engine's file workers have finished what they were given, so frame
  // counts of file loads are exact; -1 after `limit` frames.
  int FramesUntilSettled(const std::function<bool()>& done, int limit = 100);

  bool Logged(engine::LogType type, const std::string& message) const;
  bool LoggedContaining(engine::LogType type, const std::string& part) const;
  std::vector<std::string> Messages(engine::LogType type) const;

  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::vector<LogEntry> log;

 private:
  int listener_ = 0;
};

}  // namespace testing_support
