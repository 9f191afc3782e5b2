#pragma once
// A debugging session over the Debug Adapter Protocol: the requests of the
// attached editor, and the Lua side of them: hooks where breakpoints can
// fire, stops with a nested loop that keeps the window and the editor
// served, threads (the main state and the coroutines in the host's waits),
// frames, scopes, variables, evaluation.
//
// Part of the binding runtime: it works on the state with the Lua C API.
// No hook is set while the game runs freely: breakpoints fire by probes
// compiled into the functions of their scripts (Probes.h), placed between
// frames. Only for a script whose functions cannot all take probes (one of
// them running, its text not found) a call and return hook turns the line
// hook on in that script's functions and off in every other; code compiled
// anew from a script with probes puts it back on the hook until the probes
// are placed again. The line hook is set while stepping or pausing. LuaJIT
// keeps one hook for a state and all its coroutines.
#include <lua.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "debugger/Breakpoints.h"
#include "debugger/DapServer.h"

namespace lua {
class State;
namespace detail {
struct Link;
}
}  // namespace lua

namespace debugger {

class Session {
 public:
  Session(DapServer& server, SourceMap map);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The state to debug (a new one at each start of the scripts), or nullptr.
  void Attach(lua::State* state);
  // Serves the editor while the game runs (once a frame).
  void Poll();
  // Serves the editor until one has finished its configuration
  // (configurationDone); false when `whilePaused` said the window closed.
  bool WaitForConfiguration();
  // Run between polls while stopped or waiting: pumps the window and draws
  // its last frame; false when the window is closing (the game resumes).
  std::function<bool()> whilePaused;

  bool stopped() const { return stop_ != nullptr; }

 private:
  struct Stop;
  struct Container;
  enum class Step { None, In, Over, Out };

  // Requests.
  void Handle(const nlohmann::json& request);
  void Respond(const nlohmann::json& request, nlohmann::json body = nlohmann::json::object());
  void Fail(const nlohmann::json& request, const std::string& message);
  void Event(const std::string& name, nlohmann::json body = nlohmann::json::object());
  void Output(const std::string& text, const std::string& category = "console");
  nlohmann::json SetBreakpoints(const nlohmann::json& args);
  void SetExceptionFilters(const nlohmann::json& args);
  nlohmann::json Threads();
  nlohmann::json StackTrace(const nlohmann::json& args);
  nlohmann::json Scopes(const nlohmann::json& args);
  nlohmann::json Variables(const nlohmann::json& args);
  nlohmann::json SetVariable(const nlohmann::json& args);
  nlohmann::json Evaluate(const nlohmann::json& args);
  nlohmann::json LoadedSources();
  nlohmann::json SourceOf(const char* chunk);
  void Resume(Step step, int threadId);
  // Handles what the editor sent; notices it going away.
  void Serve();
  void ClientGone();

  // Hooks.
  static void HookThunk(lua_State* L, lua_Debug* ar);
  template <std::size_t N>
  static void SlotThunk(lua_State* L, lua_Debug* ar);
  static void Dispatch(Session* session, lua_State* L, lua_Debug* ar);
  // The hook function that reaches this session; ReleaseHook gives it back.
  lua_Hook ClaimHook();
  void ReleaseHook();
  static int RaisedError(lua_State* L);
  void OnHook(lua_State* L, lua_Debug* ar);
  void OnLine(lua_State* L, lua_Debug* ar);
  void OnGuardedError(lua_State* L);
  // Whether the script of a chunk name has breakpoints; the last name asked
  // about is remembered.
  bool HasBreakpoints(lua_State* L, const char* source);
  bool StepStops(lua_State* L);
  void UpdateHook();
  void SetMask(int mask);
  // What a breakpoint reached on L (at frame `ar`, the thread's frames from
  // `skip` on) does: tests its condition, counts it, logs or stops.
  void Reached(lua_State* L, lua_Debug* ar, LineBreakpoint& breakpoint, int skip);

  // Probes.
  static int ProbeThunk(lua_State* L);
  static int NewCodeThunk(lua_State* L);
  void OnProbe(lua_State* L, int line);
  // A prototype compiled from `chunk`: its closures have no probes.
  void OnNewCode(const char* chunk);
  // Places and takes away probes as the breakpoints now want them; between frames.
  void PlaceProbes();
  std::optional<std::string> ChunkText(const std::string& chunk) const;
  void WatchNewCode(bool on);
  void WrapError(bool on);

  // Stops on L (its frames from `skip` on) until the editor resumes.
  void StopHere(lua_State* L, const std::string& reason, const std::string& text, int skip,
                std::vector<int> hitIds = {});

  // Frames and values while stopped.
  int ThreadId(lua_State* thread);
  lua_State* ThreadById(int id);
  bool FrameOf(int frameId, lua_State*& thread, lua_Debug& ar);
  int AddContainer(Container container);
  // The value of L's top as a variable (its children given a reference); pops it.
  nlohmann::json VariableOf(lua_State* L, const std::string& name);
  // Evaluates `expression` in a frame (or with the globals alone, for no
  // frame); the results on the work thread's top (true), or the message.
  bool EvaluateIn(lua_State* thread, lua_Debug* ar, const std::string& expression, std::string& error);
  // A log point's message with each {expression} replaced by its value.
  std::string Interpolate(lua_State* thread, lua_Debug* ar, const std::string& message);
  void PushFrameEnv(lua_State* thread, lua_Debug* ar);
  void WriteBackLocals(lua_State* thread, lua_Debug* ar, int env);

  DapServer& server_;
  SourceMap map_;
  Breakpoints breakpoints_;
  lua::State* state_ = nullptr;
  lua_State* L_ = nullptr;
  std::shared_ptr<lua::detail::Link> link_;  // tells when the state is closed
  lua_State* work_ = nullptr;  // the thread values are read on and expressions run on
  bool clientAttached_ = false;
  int seq_ = 1;
  bool configured_ = false;

  // Hook state.
  int mask_ = 0;
  bool lineOn_ = false;
  bool pauseRequested_ = false;
  bool evaluating_ = false;
  Step step_ = Step::None;
  struct Place {
    lua_State* thread = nullptr;
    int depth = 0;
    int line = 0;
  };
  Place resumedAt_;  // the line the last stop was on
  lua_State* stepThread_ = nullptr;
  int stepDepth_ = 0;

  // Exception filters.
  bool stopOnGuarded_ = false;
  bool stopOnRaised_ = false;
  int originalErrorRef_ = LUA_NOREF;
  std::string lastRaised_;

  // Probes: the lines each chunk's closures have them at.
  std::map<std::string, std::set<int>> placed_;
  std::set<std::string> fresh_;  // chunks compiled anew since: some closures have no probes
  bool probesDue_ = false;
  bool placing_ = false;
  int probeRef_ = LUA_NOREF;
  int newCodeRef_ = LUA_NOREF;  // the handler of jit.attach while watching
  Place probeSkip_;  // a line just stopped at by the hook, whose probe comes next

  const char* lastSource_ = nullptr;
  bool lastHas_ = false;
  int lastSourceRef_ = LUA_NOREF;

  std::unique_ptr<Stop> stop_;
  std::map<lua_State*, int> threadIds_;
  int nextThreadId_ = 2;
};

}  // namespace debugger
