#pragma once
// Where a client's scripts spend their time: LuaJIT's own sampling
// profiler over its state, counted as folded stacks ("game.lua:Main;
// ui/lobby.lua:Refresh 12", root first, one line a stack), the input of
// flame-graph tools. A client's profiler outlives its states: a script
// restart stops sampling the old state and starts on the new one, and the
// counts add up.
#include <map>
#include <string>

namespace lua {

class State;

class SamplingProfiler {
 public:
  // This client's profiler.
  static SamplingProfiler& OfThisClient();

  // Asks for every state of this client to be sampled from now on, every
  // `intervalMs` milliseconds of its running scripts.
  void Enable(int intervalMs) { intervalMs_ = intervalMs; }
  bool enabled() const { return intervalMs_ > 0; }

  // Starts sampling `state` when enabled; false with *error when LuaJIT's
  // profiler cannot start.
  bool Attach(State& state, std::string* error);
  // Stops sampling `state`, keeping its counts; nothing when not attached to it.
  void Detach(State& state);

  const std::map<std::string, long long>& counts() const { return counts_; }
  // The counts as folded stacks, one "frames count" line each.
  std::string Folded() const;
  bool Write(const std::string& path, std::string* error) const;

 private:
  int intervalMs_ = 0;
  State* attached_ = nullptr;
  int stopRef_ = -2;  // LUA_NOREF
  std::map<std::string, long long> counts_;
};

}  // namespace lua
