// The log's listeners: what they receive, and that a removed listener is
// never running any more, on any thread, once RemoveListener returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::Log;
using engine::LogType;

TEST(LogTest, ListenersReceiveTypeMessageAndTraceAndMayRemoveThemselves) {
  Log::SetConsoleEnabled(false);
  std::vector<std::string> heard;
  int self = 0;
  self = Log::AddListener(Log::TracedListener([&](LogType type, std::string_view message, std::string_view trace) {
    heard.push_back(std::string(engine::LogTypeName(type)) + " " + std::string(message) + " | " + std::string(trace));
    if (heard.size() == 1) Log::Info("from inside");  // a listener may log (and hears it)
    Log::RemoveListener(self);                        // and leave while it runs
  }));
  Log::Write(LogType::Warning, "first", "at a.lua:1");
  Log::Error("second");
  EXPECT_EQ(heard, (std::vector<std::string>{"warning first | at a.lua:1", "info from inside | "}));
}

TEST(LogTest, RemovingAListenerWaitsForItsCallOnAnotherThread) {
  Log::SetConsoleEnabled(false);
  std::atomic<bool> entered = false, removing = false, removerReturned = false, returnedWhileRunning = false;
  std::atomic<int> calls = 0;
  const int id = Log::AddListener([&](LogType, std::string_view) {
    ++calls;
    entered = true;
    while (!removing) std::this_thread::yield();
    // Still running: the remover must not come back within this second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until && !removerReturned) std::this_thread::yield();
    returnedWhileRunning = removerReturned.load();
  });
  std::thread writer([] { Log::Info("from a worker"); });
  while (!entered) std::this_thread::yield();
  std::thread remover([&] {
    removing = true;
    Log::RemoveListener(id);
    removerReturned = true;
  });
  remover.join();
  writer.join();
  EXPECT_FALSE(returnedWhileRunning) << "RemoveListener returned while the listener still ran";
  Log::Info("after");
  EXPECT_EQ(calls, 1) << "a removed listener is not called again";
}

}  // namespace
