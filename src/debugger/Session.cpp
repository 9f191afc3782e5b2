/*
 * Answers the editor's requests about a Lua state and decides where its scripts stop. Poll serves
 * requests and then places probes; while scripts run, events come in through OnHook, OnProbe,
 * RaisedError and OnGuardedError, and those that stop end in StopHere. StopHere serves messages in
 * a loop of its own, on top of the script's stack and with stop_ set, until a request, a lost
 * client or the closing window ends the stop. A file's breakpoints belong either to the hook or to
 * its probes, as Probed tells, so that one pass over a line counts once.
 */
#include "debugger/Session.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "debugger/Probes.h"
#include "debugger/ValueView.h"
#include "engine/core/Log.h"
#include "lua/LuaState.h"

namespace debugger {

using nlohmann::json;

namespace {

// The registry slot of the session a state's hook reports to.
char kSessionKey;

// Frame ids: the thread's id above, the level below.
constexpr int kLevelsPerThread = 1 << 16;

// The number of frames on L's stack. Levels count from the top and change with each call, while a
// frame's depth stays the same as long as it lives, so places and steps are kept as depths.
int Depth(lua_State* L) {
  lua_Debug ar;
  int depth = 0;
  while (lua_getstack(L, depth, &ar)) ++depth;
  return depth;
}

// Assigns with table, key and value at 1 to 3. It is a function of its own so that SetVariable can
// run it under lua_pcall: a __newindex may raise an error, and so does a nil key.
int SetField(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}

// Leaves the value on the stack. Tables, nil and booleans have no text of their own, so their type
// is named instead.
std::string TopText(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  return text ? text : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

}  // namespace

// What a variablesReference of the protocol stands for. Locals, upvalues and varargs are found
// again through thread and level at each request; a Value is held by a registry reference that
// StopHere releases at the end of the stop.
struct Session::Container {
  enum Kind { Locals, Upvalues, Varargs, Value } kind = Value;
  lua_State* thread = nullptr;
  int level = 0;
  int ref = LUA_NOREF;  // Value: the table or object
};

// Exists while StopHere runs and no longer, so a set stop_ is also the sign that the game is
// stopped.
struct Session::Stop {
  lua_State* thread = nullptr;
  lua_State* work = nullptr;  // where values are read and expressions run
  int skip = 0;               // the thread's top frames not shown (an error's handler)
  std::string exception;
  Place at;
  bool resume = false;
  std::vector<Container> containers;
};

Session::Session(DapServer& server, SourceMap map)
    : server_(server), map_(std::move(map)), breakpoints_(map_) {}

// ReleaseHook is called once more because Attach leaves the hook alone when the state is already
// closed, and the slot would go on pointing to this session.
Session::~Session() {
  Attach(nullptr);
  ReleaseHook();
}

// ---- the state ----

void Session::Attach(lua::State* state) {
  // The same pointer is not enough to call it the same state: it must still be open, as its link
  // tells, or a new state at the old address would be left without a hook.
  if (state == state_ && (!state || (link_ && link_->state))) return;
  // A state that lives on gets back what was changed in it. All of this works on L_, so it comes
  // before L_ is replaced; a closed state has nothing left to undo.
  if (state_ && link_ && link_->state) {
    WrapError(false);
    SetMask(0);
    state_->onGuardedError = nullptr;
    WatchNewCode(false);
    luaL_unref(L_, LUA_REGISTRYINDEX, probeRef_);
    lua_pushlightuserdata(L_, &kSessionKey);
    lua_pushnil(L_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
  }
  // References are numbers in the old state's registry and mean nothing in another, so they are
  // dropped here even when they could not be released. Breakpoints stay, but none has a probe in
  // the new state.
  probeRef_ = newCodeRef_ = LUA_NOREF;
  placed_.clear();
  fresh_.clear();
  breakpoints_.ClearProbed();
  state_ = state;
  L_ = state ? state->L() : nullptr;
  link_ = state ? state->link() : nullptr;
  threadIds_.clear();
  originalErrorRef_ = LUA_NOREF;
  lastSource_ = nullptr;
  lastSourceRef_ = LUA_NOREF;
  mask_ = 0;
  lineOn_ = false;
  step_ = Step::None;
  stepThread_ = nullptr;
  if (!state) return;
  lua_pushlightuserdata(L_, &kSessionKey);
  lua_pushlightuserdata(L_, this);
  lua_rawset(L_, LUA_REGISTRYINDEX);
  state->onGuardedError = [this](lua_State* L) { OnGuardedError(L); };
  lua_pushcfunction(L_, ProbeThunk);
  probeRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  probesDue_ = !breakpoints_.empty();
  // Done before the scripts run, so that one which keeps `error` in a local gets the wrapped
  // function.
  if (stopOnRaised_) WrapError(true);
  // mask_ is 0 by now, so a hook that is needed is set in the new state too.
  UpdateHook();
}

// Handles what has arrived, then looks whether the client is still there. Both the frame's Poll
// and the loops that hold the game call it, so a request may be handled while a script is stopped
// further down the stack.
void Session::Serve() {
  for (const json& message : server_.Poll())
    if (message.value("type", "") == "request") Handle(message);
  if (clientAttached_ && !server_.connected()) ClientGone();
  clientAttached_ = server_.connected();
}

void Session::Poll() {
  // Comes first, as all that follows may touch L_.
  if (link_ && !link_->state) Attach(nullptr);  // the scripts were closed
  Serve();
  // The skip was meant for the script that was resumed. Left over, it could swallow the first hit
  // of a breakpoint in a later frame.
  probeSkip_ = {};
  PlaceProbes();
}

// Holds the caller until the editor has sent configurationDone or has gone away again; false when
// the window closes first. The short wait keeps the window pumped while no message comes.
bool Session::WaitForConfiguration() {
  while (!configured_) {
    Serve();
    if (configured_) break;
    if (whilePaused && !whilePaused()) return false;
    server_.Wait(15);
  }
  return true;
}

void Session::ClientGone() {
  breakpoints_.Clear();
  // With the breakpoints cleared, the next Poll puts plain functions back where probes are placed.
  probesDue_ = true;
  lastSource_ = nullptr;
  stopOnGuarded_ = stopOnRaised_ = false;
  WrapError(false);
  step_ = Step::None;
  pauseRequested_ = false;
  // A client that goes away lets the game go on: out of a stop, and out of
  // the wait for a configuration.
  configured_ = true;
  if (stop_) stop_->resume = true;
  UpdateHook();
}

// ---- messages ----

void Session::Respond(const json& request, json body) {
  // Responses and events draw their numbers from the same counter.
  server_.Send({{"seq", seq_++},
                {"type", "response"},
                {"request_seq", request.value("seq", 0)},
                {"success", true},
                {"command", request.value("command", "")},
                {"body", std::move(body)}});
}

void Session::Fail(const json& request, const std::string& message) {
  server_.Send({{"seq", seq_++},
                {"type", "response"},
                {"request_seq", request.value("seq", 0)},
                {"success", false},
                {"command", request.value("command", "")},
                {"message", message},
                {"body", {{"error", {{"id", 1}, {"format", message}}}}}});
}

void Session::Event(const std::string& name, json body) {
  server_.Send({{"seq", seq_++}, {"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void Session::Output(const std::string& text, const std::string& category) {
  Event("output", {{"category", category}, {"output", text}});
}

// Runs one request and answers it. The branches before the test of stop_ work at any time; those
// after it may use stop_ without a check of their own. A handler reports trouble by throwing, and
// the text becomes the failed response.
void Session::Handle(const json& request) {
  const std::string command = request.value("command", "");
  const json args = request.contains("arguments") ? request["arguments"] : json::object();
  try {
    if (command == "initialize") {
      json filters = json::array(
          {{{"filter", "uncaught"}, {"label", "Errors the host catches"}, {"default", false},
            {"description", "errors that reach the host's guards: network dispatch, timers, game.* events, waits"}},
           {{"filter", "raised"}, {"label", "Every error() raised"}, {"default", false},
            {"description", "every call of error(), also those a script catches with pcall"}}});
      Respond(request, {{"supportsConfigurationDoneRequest", true},
                        {"supportsConditionalBreakpoints", true},
                        {"supportsHitConditionalBreakpoints", true},
                        {"supportsLogPoints", true},
                        {"supportsEvaluateForHovers", true},
                        {"supportsSetVariable", true},
                        {"supportsLoadedSourcesRequest", true},
                        {"supportsExceptionInfoRequest", true},
                        {"exceptionBreakpointFilters", filters}});
      // Sent after the response, as the protocol asks: it tells the editor to send its breakpoints
      // now and to finish with configurationDone.
      Event("initialized");
    } else if (command == "attach") {
      Respond(request);
    } else if (command == "launch") {
      Fail(request, "holmfast-player is attached to, not launched: start it with --debug-port N");
    } else if (command == "configurationDone") {
      configured_ = true;
      Respond(request);
    } else if (command == "setBreakpoints") {
      Respond(request, SetBreakpoints(args));
    } else if (command == "setExceptionBreakpoints") {
      SetExceptionFilters(args);
      Respond(request);
    } else if (command == "threads") {
      Respond(request, Threads());
    } else if (command == "pause") {
      pauseRequested_ = true;
      UpdateHook();
      Respond(request);
    } else if (command == "continue" || command == "next" || command == "stepIn" || command == "stepOut") {
      // Resume marks the stop as over and returns, so the response goes out before the script
      // moves on.
      Resume(command == "next" ? Step::Over : command == "stepIn" ? Step::In : command == "stepOut" ? Step::Out
                                                                                                  : Step::None,
             args.value("threadId", 1));
      Respond(request, command == "continue" ? json{{"allThreadsContinued", true}} : json::object());
    } else if (command == "loadedSources") {
      Respond(request, LoadedSources());
    } else if (command == "evaluate") {
      Respond(request, Evaluate(args));
    } else if (command == "disconnect") {
      // Answered first, since Send does nothing once the client is closed.
      Respond(request);
      ClientGone();
      server_.Close();
      // Otherwise Serve would see a lost client and run ClientGone a second time.
      clientAttached_ = false;
    } else if (!stop_) {
      Fail(request, command == "stackTrace" || command == "scopes" || command == "variables" ||
                            command == "setVariable" || command == "exceptionInfo"
                        ? "the game is running: pause it first"
                        : "not supported: " + command);
    } else if (command == "stackTrace") {
      Respond(request, StackTrace(args));
    } else if (command == "scopes") {
      Respond(request, Scopes(args));
    } else if (command == "variables") {
      Respond(request, Variables(args));
    } else if (command == "setVariable") {
      Respond(request, SetVariable(args));
    } else if (command == "exceptionInfo") {
      Respond(request, {{"exceptionId", "error"}, {"description", stop_->exception}, {"breakMode", "always"}});
    } else {
      Fail(request, "not supported: " + command);
    }
  } catch (const std::exception& e) {
    Fail(request, e.what());
  }
}

// Replaces the breakpoints of one file and answers for each one requested, in the order of the
// request. A hit condition that cannot be parsed refuses that breakpoint alone.
json Session::SetBreakpoints(const json& args) {
  const json source = args.value("source", json::object());
  const std::string path = source.value("path", source.value("name", ""));
  std::vector<LineBreakpoint> list;
  std::vector<std::string> refused;  // per requested breakpoint: why it was not set, or empty
  for (const json& wanted : args.value("breakpoints", json::array())) {
    LineBreakpoint breakpoint;
    breakpoint.line = wanted.value("line", 0);
    breakpoint.condition = wanted.value("condition", "");
    breakpoint.logMessage = wanted.value("logMessage", "");
    try {
      breakpoint.hits = HitCondition::Parse(wanted.value("hitCondition", ""));
      list.push_back(std::move(breakpoint));
      refused.emplace_back();
    } catch (const std::invalid_argument& e) {
      refused.emplace_back(e.what());
    }
  }
  const auto& set = breakpoints_.Set(path, std::move(list));
  // The hook has them until the probes are placed, at the next poll.
  probesDue_ = true;
  lastSource_ = nullptr;
  json out = json::array();
  // Walks the set ones beside the requested ones. If the second of three is refused, `refused` has
  // three entries and `set` two: the first takes set[0], the third set[1]. This needs Set to keep
  // the order and number of the list.
  std::size_t next = 0;
  for (const std::string& why : refused) {
    if (!why.empty()) {
      out.push_back({{"verified", false}, {"message", why}});
      continue;
    }
    const LineBreakpoint& breakpoint = set[next++];
    out.push_back({{"id", breakpoint.id}, {"verified", true}, {"line", breakpoint.line}, {"source", source}});
  }
  // Code the JIT compiled runs no hooks: it is compiled again with them.
  if (L_) luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
  UpdateHook();
  return {{"breakpoints", out}};
}

// The request names the filters that are to be on, so one that is missing is turned off, and
// without a list both are.
void Session::SetExceptionFilters(const json& args) {
  const json filters = args.value("filters", json::array());
  auto has = [&](const char* name) { return std::find(filters.begin(), filters.end(), name) != filters.end(); };
  stopOnGuarded_ = has("uncaught");
  stopOnRaised_ = has("raised");
  WrapError(stopOnRaised_);
}

// Notes how far to run and where it starts from, then lets StopHere's loop end. Nothing of the
// script runs before that loop returns.
void Session::Resume(Step step, int threadId) {
  if (!stop_) return;
  step_ = step;
  stepThread_ = ThreadById(threadId);
  if (!stepThread_) stepThread_ = stop_->thread;
  // The baseline for StepStops. At a probe the stack may be 4 deep with the probe itself on top;
  // less the skip of 1 it is 3, the depth of the script function, so a step over ends on that
  // function's next line.
  stepDepth_ = Depth(stepThread_);
  // A probe's own frame is not the script's.
  if (stepThread_ == stop_->thread && stop_->exception.empty()) stepDepth_ -= stop_->skip;
  resumedAt_ = stop_->at;
  // A line the hook stopped at may hold a probe, which runs next.
  probeSkip_ = stop_->skip == 0 ? stop_->at : Place{};
  // Placing probes may have failed for a function that was running.
  probesDue_ = probesDue_ || breakpoints_.NeedsHook();
  // Until the next call or return says otherwise, the line hook stays on.
  lineOn_ = true;
  stop_->resume = true;
}

// ---- hooks ----

void Session::Dispatch(Session* session, lua_State* L, lua_Debug* ar) {
  // An exception must not pass through the interpreter's C frames below: it is logged, and the
  // script goes on.
  try {
    session->OnHook(L, ar);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("debugger: ") + e.what());
  }
}

// Serves sessions that found no free slot. A registry without an entry gives a null pointer, and
// the event is dropped.
void Session::HookThunk(lua_State* L, lua_Debug* ar) {
  lua_pushlightuserdata(L, &kSessionKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* session = static_cast<Session*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (session) Dispatch(session, L, ar);
}

// A hook function of its own for each of the first few hooking sessions: the
// hook finds its session without a lookup in the registry, which cost more
// than the rest of a call's hook. Main thread only, as the states are.
namespace {
constexpr std::size_t kHookSlots = 4;
// A null slot is free. Each index belongs to one SlotThunk, which is how a plain C function comes
// to know its session.
std::array<Session*, kHookSlots> hookSlots{};
}  // namespace

template <std::size_t N>
void Session::SlotThunk(lua_State* L, lua_Debug* ar) {
  Dispatch(hookSlots[N], L, ar);
}

// Takes the first slot that is free or already this session's. A session in slot 1 takes slot 0 as
// well if that has become free since, which is why ReleaseHook looks at each slot instead of
// stopping at the first match.
lua_Hook Session::ClaimHook() {
  static constexpr lua_Hook kThunks[kHookSlots] = {SlotThunk<0>, SlotThunk<1>, SlotThunk<2>, SlotThunk<3>};
  for (std::size_t i = 0; i < kHookSlots; ++i)
    if (hookSlots[i] == this || !hookSlots[i]) {
      hookSlots[i] = this;
      return kThunks[i];
    }
  return HookThunk;
}

void Session::ReleaseHook() {
  for (auto& slot : hookSlots)
    if (slot == this) slot = nullptr;
}

void Session::OnHook(lua_State* L, lua_Debug* ar) {
  // Placing probes runs code under the script's name: none of it is the game's.
  if (evaluating_ || stop_ || placing_) return;
  // Line events cost the most, so without a step or a pause they are on only around functions that
  // may have a breakpoint. The calls and returns handled below switch them.
  if (ar->event == LUA_HOOKLINE) {
    OnLine(L, ar);
    return;
  }
  // The frame stopped in returns: its line may stop again when it is called again.
  if (ar->event != LUA_HOOKCALL && resumedAt_.thread == L && Depth(L) <= resumedAt_.depth)
    resumedAt_.thread = nullptr;
  // While stepping or pausing, line events are on everywhere and must not be switched off by a
  // function without breakpoints.
  if (step_ != Step::None || pauseRequested_) {
    // Leaving the bottom function of the thread stepped in: the step ends
    // wherever the code goes on (the resumer of a coroutine, say).
    if (ar->event != LUA_HOOKCALL && L == stepThread_ && step_ != Step::In && Depth(L) <= 1) step_ = Step::In;
    return;
  }
  bool want = false;
  if (ar->event == LUA_HOOKCALL) {
    lua_getinfo(L, "S", ar);
    want = HasBreakpoints(L, ar->source);
    if (want) {
      // The JIT would compile the function into its callers' code, which
      // runs no hooks: it stays interpreted.
      lua_getinfo(L, "f", ar);
      luaJIT_setmode(L, -1, LUAJIT_MODE_FUNC | LUAJIT_MODE_OFF);
      lua_pop(L, 1);
    }
  } else {
    // Returning to a script function: whether it has breakpoints; to the
    // host, nothing changes until the next call.
    lua_Debug caller;
    // In a return event level 0 is still the function that is leaving, so the one that goes on is
    // level 1.
    if (!lua_getstack(L, 1, &caller) || !lua_getinfo(L, "S", &caller) || *caller.what == 'C') return;
    want = HasBreakpoints(L, caller.source);
  }
  if (want != lineOn_) {
    lineOn_ = want;
    UpdateHook();
  }
}

bool Session::HasBreakpoints(lua_State* L, const char* source) {
  // Asked at every call and return, so the last answer is kept and found by comparing pointers.
  // Whatever changes breakpoints or their probes has to set lastSource_ to null, or the old answer
  // would live on.
  if (source == lastSource_) return lastHas_;
  const std::vector<LineBreakpoint>* list = breakpoints_.ForChunk(source);
  lastHas_ = list && !breakpoints_.Probed(list);
  // The name kept alive while it is the one remembered: the same pointer is
  // then the same name.
  lua_pushstring(L, source);
  luaL_unref(L, LUA_REGISTRYINDEX, lastSourceRef_);
  lastSourceRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  lastSource_ = source;
  return lastHas_;
}

// Depths grow with each call. For a step from depth 3, Over passes the lines of a callee at 4 and
// stops at 3 or, after a return, at 2; Out stops at 2. In takes the next line in whatever thread
// it comes.
bool Session::StepStops(lua_State* L) {
  switch (step_) {
    case Step::In: return true;
    case Step::Over: return L == stepThread_ && Depth(L) <= stepDepth_;
    case Step::Out: return L == stepThread_ && Depth(L) < stepDepth_;
    case Step::None: break;
  }
  return false;
}

void Session::OnLine(lua_State* L, lua_Debug* ar) {
  // LuaJIT tells a line again when a call made on it returns: the line
  // stopped on does not stop again until its frame is on another line.
  if (resumedAt_.thread == L) {
    lua_getinfo(L, "l", ar);
    const int depth = Depth(L);
    if (depth == resumedAt_.depth && ar->currentline == resumedAt_.line) return;
    if (depth <= resumedAt_.depth) resumedAt_.thread = nullptr;
  }
  // A pause goes before a step and a step before a breakpoint, so a line is reported once, with
  // one reason.
  if (pauseRequested_) {
    StopHere(L, "pause", "", 0);
    return;
  }
  if (step_ != Step::None && StepStops(L)) {
    StopHere(L, "step", "", 0);
    return;
  }
  if (breakpoints_.empty()) return;
  lua_getinfo(L, "Sl", ar);
  std::vector<LineBreakpoint>* list = breakpoints_.ForChunk(ar->source);
  if (!list || breakpoints_.Probed(list)) return;  // its probes have them
  if (LineBreakpoint* breakpoint = Breakpoints::AtLine(*list, ar->currentline)) Reached(L, ar, *breakpoint, 0);
}

// Both the hook and the probes come here. The order counts: a condition that is false leaves the
// hit count alone, the hit condition sees the count with this hit in it, and a log message is
// written in place of a stop. `skip` is 1 when the probe's own frame lies on top.
void Session::Reached(lua_State* L, lua_Debug* ar, LineBreakpoint& reached, int skip) {
  LineBreakpoint* breakpoint = &reached;
  if (!breakpoint->condition.empty()) {
    std::string error;
    const int top = lua_gettop(L);
    work_ = L;
    const bool ok = EvaluateIn(L, ar, breakpoint->condition, error);
    const bool holds = ok && lua_toboolean(L, -1);
    // The script's stack must be as it was when the hook or probe returns.
    lua_settop(L, top);
    if (!ok) Output("breakpoint condition \"" + breakpoint->condition + "\" failed: " + error + "\n", "stderr");
    // A condition that fails to run does not hide the breakpoint: the error is printed and the
    // line counts as reached.
    if (ok && !holds) return;
  }
  ++breakpoint->hitCount;
  if (breakpoint->hits && !breakpoint->hits->Stops(breakpoint->hitCount)) return;
  if (!breakpoint->logMessage.empty()) {
    work_ = L;
    Output(Interpolate(L, ar, breakpoint->logMessage) + "\n");
    return;
  }
  StopHere(L, "breakpoint", "", skip, {breakpoint->id});
}

// The first frames of L that are the host's (an error's handler, error itself).
static int HostFramesOnTop(lua_State* L) {
  // With the handler at level 0, `error` at 1 and the script at 2, the answer is 2. If nothing but
  // C functions are there, it is the depth of the whole stack.
  lua_Debug ar;
  int level = 0;
  while (lua_getstack(L, level, &ar) && lua_getinfo(L, "S", &ar) && *ar.what == 'C') ++level;
  return level;
}

void Session::OnGuardedError(lua_State* L) {
  if (!stopOnGuarded_ || stop_ || evaluating_ || !server_.connected()) return;
  const std::string message = TopText(L);
  // The text is compared because an error raised through RaisedError may travel on to a guard. An
  // error raised again with another text is a new one and stops again.
  if (message == lastRaised_) {  // stopped for it already where it was raised
    lastRaised_.clear();
    return;
  }
  StopHere(L, "exception", message, HostFramesOnTop(L));
}

// Takes the place of the global `error` while "raised" is on and does what that does, with a stop
// before the error is raised. The stop comes while the raising frames are still on the stack.
int Session::RaisedError(lua_State* L) {
  auto* session = static_cast<Session*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int level = static_cast<int>(luaL_optinteger(L, 2, 1));
  lua_settop(L, 1);
  if (lua_isstring(L, 1) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  if (session->stopOnRaised_ && !session->stop_ && !session->evaluating_ && session->server_.connected()) {
    try {
      session->lastRaised_ = TopText(L);
      // The skip of 1 hides this C function, so the editor's first frame is the caller of `error`.
      session->StopHere(L, "exception", session->lastRaised_, 1);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("debugger: ") + e.what());
    }
  }
  return lua_error(L);
}

// The reference to the original also tells whether the wrapper is in place, so a repeated call
// does nothing and the wrapper is not saved as the original. It is the global that changes; a
// script that copied `error` into a local before goes on with the plain one.
void Session::WrapError(bool on) {
  if (!L_ || on == (originalErrorRef_ != LUA_NOREF)) return;
  if (on) {
    lua_getglobal(L_, "error");
    originalErrorRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, RaisedError, 1);
  } else {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, originalErrorRef_);
    luaL_unref(L_, LUA_REGISTRYINDEX, originalErrorRef_);
    originalErrorRef_ = LUA_NOREF;
  }
  lua_setglobal(L_, "error");
}

// Works the mask out from the present state, so it has to be called after any change to the step,
// the pause, the breakpoints or lineOn_. With breakpoints on the hook, calls and returns are
// watched, and lines as well inside a file that has some; once probes have them all, no hook is
// left and the JIT's code runs as usual.
void Session::UpdateHook() {
  int mask = 0;
  if (L_ && server_.connected()) {
    if (step_ != Step::None || pauseRequested_)
      mask = LUA_MASKCALL | LUA_MASKRET | LUA_MASKLINE;
    else if (breakpoints_.NeedsHook())
      mask = LUA_MASKCALL | LUA_MASKRET | (lineOn_ ? LUA_MASKLINE : 0);
  }
  if (mask != mask_) SetMask(mask);
}

// LuaJIT has one hook for the whole state, so setting it through L_ covers the coroutines as well.
void Session::SetMask(int mask) {
  mask_ = mask;
  if (!L_) return;
  if (mask) {
    lua_sethook(L_, ClaimHook(), mask, 0);
  } else {
    lua_sethook(L_, nullptr, 0, 0);
    ReleaseHook();
  }
}

// ---- probes ----

int Session::ProbeThunk(lua_State* L) {
  // Looks the session up in the registry, as the twins hold nothing but this function. The line
  // was written into the twin's text as a number.
  lua_pushlightuserdata(L, &kSessionKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* session = static_cast<Session*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (session) try {
      session->OnProbe(L, static_cast<int>(lua_tointeger(L, 1)));
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("debugger: ") + e.what());
    }
  return 0;
}

void Session::OnProbe(lua_State* L, int line) {
  // Taken at the next probe, whichever it is, so it can hide one hit at most.
  const Place skip = std::exchange(probeSkip_, Place{});
  if (evaluating_ || stop_) return;
  lua_Debug ar;
  // Level 0 is the probe, level 1 the function it was compiled into.
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar)) return;
  std::vector<LineBreakpoint>* list = breakpoints_.ForChunk(ar.source);
  if (!list || !breakpoints_.Probed(list)) return;  // the hook has them
  if (skip.thread == L && skip.line == line && skip.depth == Depth(L) - 1) return;
  if (LineBreakpoint* breakpoint = Breakpoints::AtLine(*list, line)) Reached(L, &ar, *breakpoint, 1);
}

int Session::NewCodeThunk(lua_State* L) {
  lua_pushlightuserdata(L, &kSessionKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* session = static_cast<Session*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (session && lua_isstring(L, 1)) session->OnNewCode(lua_tostring(L, 1));
  return 0;
}

// Told of each function compiled while WatchNewCode is on. New code has no probes in it, so its
// file goes back to the hook at once, and the next Poll tries to place probes again.
void Session::OnNewCode(const char* chunk) {
  // The twins are compiled from the same chunk name and would be reported too.
  if (placing_) return;
  const std::string* path = breakpoints_.PathFor(chunk);
  if (!path) return;
  probesDue_ = true;
  // Needed because the lines wanted and placed may be equal although the new closures have no
  // probes; without the mark PlaceProbes would pass the chunk by.
  fresh_.insert(chunk);
  if (!breakpoints_.Probed(&breakpoints_.At(*path))) return;
  // Before the new code runs: the hook has its breakpoints, also in code the JIT compiled.
  breakpoints_.SetProbed(*path, false);
  lastSource_ = nullptr;
  luaJIT_setmode(L_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
  UpdateHook();
}

// Turned on while some file relies on probes. If the script fails, newCodeRef_ stays unset and the
// next call tries again.
void Session::WatchNewCode(bool on) {
  if (!L_ || on == (newCodeRef_ != LUA_NOREF)) return;
  const int top = lua_gettop(L_);
  if (on) {
    // The script returns its callback because jit.attach needs the same function to take it off
    // again; the registry keeps it until then.
    constexpr const char* kWatch =
        "local notify = ...\n"
        "local funcinfo = require('jit.util').funcinfo\n"
        "local function onCode(proto) notify(funcinfo(proto).source) end\n"
        "jit.attach(onCode, 'bc')\n"
        "return onCode\n";
    if (luaL_loadstring(L_, kWatch) == 0) {
      lua_pushcfunction(L_, NewCodeThunk);
      if (lua_pcall(L_, 1, 1, 0) == 0) newCodeRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
  } else {
    lua_getglobal(L_, "jit");
    lua_getfield(L_, -1, "attach");
    lua_rawgeti(L_, LUA_REGISTRYINDEX, newCodeRef_);
    // jit.attach called with the callback and no event detaches it.
    lua_pcall(L_, 1, 0, 0);
    luaL_unref(L_, LUA_REGISTRYINDEX, newCodeRef_);
    newCodeRef_ = LUA_NOREF;
  }
  lua_settop(L_, top);
}

// Finds the text a chunk was compiled from. Names without "@" are not files and have none.
// "@ui/login.lua" is tried as "ui/login.lua" and then as "ui/login".
std::optional<std::string> Session::ChunkText(const std::string& chunk) const {
  if (!state_ || chunk.size() < 2 || chunk.front() != '@') return std::nullopt;
  const std::string name = chunk.substr(1);
  // DoFile's names keep ".lua", require's do not.
  if (auto text = state_->ReadFile(name)) return text;
  if (name.ends_with(".lua")) return state_->ReadFile(name.substr(0, name.size() - 4));
  return std::nullopt;
}

// Brings the closures in the state in line with the breakpoints, chunk by chunk, and then moves
// each file over to its probes or leaves it on the hook. It is called from Poll, where no script
// is running in the middle of a function that would have to be replaced.
void Session::PlaceProbes() {
  if (!probesDue_ || !L_ || stop_) return;
  // Cleared before the work, as the work itself may set it again for the next poll.
  probesDue_ = false;
  std::set<std::string> chunks;
  // Chunks with probes are looked at even when their breakpoints are gone, since the probes must
  // then be taken out. The walk through the whole state is added when breakpoints wait on the
  // hook.
  for (const auto& [chunk, lines] : placed_) chunks.insert(chunk);
  if (breakpoints_.NeedsHook())
    for (std::string& chunk : ChunksInState(L_)) chunks.insert(std::move(chunk));
  std::set<std::string> failed;  // paths whose breakpoints stay on the hook
  lua_rawgeti(L_, LUA_REGISTRYINDEX, probeRef_);
  for (const std::string& chunk : chunks) {
    const std::string* path = breakpoints_.PathFor(chunk);
    if (path && breakpoints_.Probed(&breakpoints_.At(*path))) continue;
    std::set<int> wanted;
    if (path)
      for (const LineBreakpoint& breakpoint : breakpoints_.At(*path)) wanted.insert(breakpoint.line);
    auto it = placed_.find(chunk);
    const std::set<int> placed = it == placed_.end() ? std::set<int>{} : it->second;
    // With {12} placed and {12, 20} wanted, the twins are built again with both. An unrelated
    // chunk has two empty sets and ends here.
    if (wanted == placed && !fresh_.contains(chunk)) continue;
    std::string why = "its text is not found";
    try {
      if (auto text = ChunkText(chunk)) {
        // While it is set, the hook and OnNewCode ignore the code that runs and is compiled for
        // the twins.
        placing_ = true;
        why = debugger::PlaceProbes(L_, chunk, *text, wanted, placed, -1);
        placing_ = false;
      }
    } catch (const std::exception& e) {
      placing_ = false;
      why = e.what();
    }
    if (why.empty()) fresh_.erase(chunk);
    if (why.empty() && wanted.empty())
      placed_.erase(chunk);
    else if (why.empty())
      placed_[chunk] = wanted;
    else if (path)
      failed.insert(*path);
    else
      probesDue_ = true;  // probes without breakpoints: taken away later
  }
  lua_pop(L_, 1);
  // Several chunks may belong to one path, so a single failure keeps the whole file on the hook. A
  // file with no code in the state yet moves over as well: there is nothing to hook, and OnNewCode
  // gives it back when it is compiled.
  for (const std::string& path : breakpoints_.NotProbed())
    if (!failed.contains(path)) breakpoints_.SetProbed(path, true);
  lastSource_ = nullptr;
  WatchNewCode(breakpoints_.AnyProbed());
  UpdateHook();
}

// ---- stops ----

void Session::StopHere(lua_State* L, const std::string& reason, const std::string& text, int skip,
                       std::vector<int> hitIds) {
  // Stops the game by not returning: the hook, probe or error function that called is still on the
  // stack, and the script goes on when this returns. From here on stop_ keeps hook events, probes
  // and errors from stopping a second time.
  stop_ = std::make_unique<Stop>();
  stop_->thread = L;
  // A coroutine that died of its error runs nothing more: values are read on the main state.
  stop_->work = lua_status(L) == 0 ? L : L_;
  stop_->skip = skip;
  stop_->exception = text;
  lua_Debug ar;
  // Takes the depth of the frame shown, not of the stack: 4 frames with a probe on top give 3.
  // After an error the whole depth is kept, which matches the baseline Resume uses then.
  if (lua_getstack(L, skip, &ar) && lua_getinfo(L, "l", &ar)) stop_->at = {L, Depth(L) - (text.empty() ? skip : 0), ar.currentline};
  work_ = stop_->work;
  // A finished step must not go on by itself; Resume sets the next one.
  step_ = Step::None;
  pauseRequested_ = false;
  // Taken before any request runs, so that values left behind are gone before the script uses its
  // stack again.
  const int top = lua_gettop(work_);
  json body{{"reason", reason}, {"threadId", ThreadId(L)}, {"allThreadsStopped", true}};
  if (!text.empty()) body["text"] = body["description"] = text;
  if (!hitIds.empty()) body["hitBreakpointIds"] = hitIds;
  Event("stopped", body);
  bool windowOpen = true;
  while (!stop_->resume) {
    Serve();
    if (stop_->resume) break;
    // False from the pump means that the window closes. Nobody may be there to send "continue", so
    // the loop ends by itself.
    if (whilePaused && !(windowOpen = whilePaused())) break;
    server_.Wait(15);
  }
  // Frame containers hold LUA_NOREF, which luaL_unref ignores.
  for (const Container& container : stop_->containers) luaL_unref(L_, LUA_REGISTRYINDEX, container.ref);
  stop_.reset();
  lua_settop(work_, top);
  if (!windowOpen) {
    // The window closes: the game goes on to its quit.
    step_ = Step::None;
    // The editor did not ask for this and would still show the game as stopped.
    Event("continued", {{"threadId", ThreadId(L)}, {"allThreadsContinued", true}});
  }
  // Sets the events for the step Resume chose, or for breakpoints alone.
  UpdateHook();
}

// The main state is 1; others get the next free number when first seen and keep it, so the editor
// can follow a coroutine from one stop to the next.
int Session::ThreadId(lua_State* thread) {
  if (thread == L_) return 1;
  auto [it, added] = threadIds_.emplace(thread, nextThreadId_);
  if (added) ++nextThreadId_;
  return it->second;
}

lua_State* Session::ThreadById(int id) {
  if (id == 1) return L_;
  if (!state_) return nullptr;
  for (const auto& [thread, known] : threadIds_) {
    // Numbers outlive their coroutines, and the pointer kept here may be to one already collected.
    // It is compared with the living ones before it is handed out.
    if (known != id) continue;
    // Only threads still there: the one stopped in, and those waiting.
    if (stop_ && stop_->thread == thread) return thread;
    const auto waiting = state_->WaitingThreads();
    return std::find(waiting.begin(), waiting.end(), thread) != waiting.end() ? thread : nullptr;
  }
  return nullptr;
}

json Session::Threads() {
  json threads = json::array();
  if (!state_) return {{"threads", threads}};
  threads.push_back({{"id", 1}, {"name", "main"}});
  std::vector<lua_State*> others = state_->WaitingThreads();
  // The thread stopped in is running, not waiting, so it may be absent from the list.
  if (stop_ && stop_->thread != L_ && std::find(others.begin(), others.end(), stop_->thread) == others.end())
    others.push_back(stop_->thread);
  std::vector<std::pair<int, std::string>> named;
  for (lua_State* thread : others) {
    std::string where;
    lua_Debug ar;
    // The first frame that is not C tells where the coroutine is; one without such a frame is
    // listed by its number alone.
    for (int level = 0; lua_getstack(thread, level, &ar); ++level) {
      lua_getinfo(thread, "Sl", &ar);
      if (*ar.what == 'C') continue;
      where = std::string(" at ") + ar.short_src + ":" + std::to_string(ar.currentline);
      break;
    }
    const int id = ThreadId(thread);
    named.emplace_back(id, "coroutine " + std::to_string(id) + where);
  }
  // Sorted by number, so the editor's list does not jump with the order in which the threads wait.
  std::sort(named.begin(), named.end());
  for (const auto& [id, name] : named) threads.push_back({{"id", id}, {"name", name}});
  return {{"threads", threads}};
}

// A chunk that maps to no file gets a name without a path.
json Session::SourceOf(const char* chunk) {
  const std::string path = map_.PathOf(chunk);
  if (path.empty()) return {{"name", chunk}};
  const std::size_t slash = path.rfind('/');
  return {{"name", slash == std::string::npos ? path : path.substr(slash + 1)}, {"path", path}};
}

json Session::StackTrace(const json& args) {
  const int threadId = args.value("threadId", 1);
  lua_State* thread = ThreadById(threadId);
  if (!thread) throw std::runtime_error("no thread " + std::to_string(threadId));
  const int startFrame = args.value("startFrame", 0);
  const int levels = args.value("levels", 0);
  json frames = json::array();
  int total = 0;
  lua_Debug ar;
  // Starts below the hidden frames. `total` numbers the frames shown from 0, while `level` remains
  // the one Lua knows and goes into the id.
  for (int level = thread == stop_->thread ? stop_->skip : 0; lua_getstack(thread, level, &ar); ++level, ++total) {
    // Frames outside the part asked for are still counted, as totalFrames is the full number.
    // startFrame 20 with levels 20 gives frames 20 to 39; levels 0 gives all from startFrame on.
    if (total < startFrame || (levels > 0 && total >= startFrame + levels)) continue;
    lua_getinfo(thread, "nSl", &ar);
    std::string name = ar.name ? ar.name : *ar.what == 'm' ? "main chunk" : "?";
    // Level 3 of thread 2 has the id 2 * 65536 + 3 = 131075, which FrameOf takes apart by division
    // and remainder. The line is held at 0 or above because Lua gives -1 for a C function.
    json frame{{"id", threadId * kLevelsPerThread + level},
               {"name", name},
               {"line", std::max(ar.currentline, 0)},
               {"column", 1}};
    if (*ar.what == 'C')
      frame["presentationHint"] = "subtle";
    else
      frame["source"] = SourceOf(ar.source);
    frames.push_back(std::move(frame));
  }
  return {{"stackFrames", frames}, {"totalFrames", total}};
}

bool Session::FrameOf(int frameId, lua_State*& thread, lua_Debug& ar) {
  thread = ThreadById(frameId / kLevelsPerThread);
  return thread && lua_getstack(thread, frameId % kLevelsPerThread, &ar);
}

// Takes over the container's registry reference. The answer is the index plus one, since 0 means
// "nothing to expand" in the protocol; that is also the answer while the game runs.
int Session::AddContainer(Container container) {
  if (!stop_) {  // references live as long as the stop
    if (container.ref != LUA_NOREF) luaL_unref(L_, LUA_REGISTRYINDEX, container.ref);
    return 0;
  }
  stop_->containers.push_back(container);
  return static_cast<int>(stop_->containers.size());
}

json Session::Scopes(const json& args) {
  lua_State* thread = nullptr;
  lua_Debug ar;
  const int frameId = args.value("frameId", 0);
  if (!FrameOf(frameId, thread, ar)) throw std::runtime_error("no such frame");
  const int level = frameId % kLevelsPerThread;
  json scopes = json::array();
  auto scope = [&](const char* name, Container container, const char* hint, bool expensive) {
    json entry{{"name", name}, {"variablesReference", AddContainer(container)}, {"expensive", expensive}};
    if (hint) entry["presentationHint"] = hint;
    scopes.push_back(std::move(entry));
  };
  scope("Locals", {Container::Locals, thread, level}, "locals", false);
  lua_getinfo(thread, "f", &ar);
  // A C function gets its locals alone; the scopes below are read from script functions.
  if (lua_iscfunction(thread, -1)) {
    lua_pop(thread, 1);
    return {{"scopes", scopes}};
  }
  scope("Upvalues", {Container::Upvalues, thread, level}, nullptr, false);
  // Index -1 is the first extra argument. If there is one it is pushed, and the scope exists.
  if (lua_getlocal(thread, &ar, -1)) {
    lua_pop(thread, 1);
    scope("Varargs", {Container::Varargs, thread, level}, "arguments", false);
  }
  // "Globals" are those of this function: its environment, which setfenv may have made different
  // from _G.
  lua_getfenv(thread, -1);
  lua_remove(thread, -2);
  // Values are moved to the work state before use. If both are the same state, lua_xmove does
  // nothing and the value is already in place.
  lua_xmove(thread, work_, 1);
  scope("Globals", {Container::Value, nullptr, 0, luaL_ref(work_, LUA_REGISTRYINDEX)}, nullptr, true);
  return {{"scopes", scopes}};
}

// Uses up the value on L's top: one that can be expanded goes into the registry for its container,
// any other is popped. Callers can therefore loop without tidying up after it.
json Session::VariableOf(lua_State* L, const std::string& name) {
  const ValueText text = Describe(L, -1);
  int reference = 0;
  if (text.expandable)
    reference = AddContainer({Container::Value, nullptr, 0, luaL_ref(L, LUA_REGISTRYINDEX)});
  else
    lua_pop(L, 1);
  return {{"name", name}, {"value", text.value}, {"type", text.type}, {"variablesReference", reference}};
}

json Session::Variables(const json& args) {
  const int reference = args.value("variablesReference", 0);
  if (reference < 1 || reference > static_cast<int>(stop_->containers.size()))
    throw std::runtime_error("no such variables");
  // A copy, because VariableOf may append to the vector and move its elements.
  const Container container = stop_->containers[reference - 1];
  lua_State* W = work_;
  lua_checkstack(W, 16);
  json variables = json::array();
  if (container.kind == Container::Value) {
    lua_rawgeti(W, LUA_REGISTRYINDEX, container.ref);
    std::vector<Child> children = Children(W, -1);
    lua_pop(W, 1);
    for (const Child& child : children) {
      // Each child comes with a reference of its own. The value is pushed before that is released,
      // so it stays alive while VariableOf takes a new reference if needed.
      lua_rawgeti(W, LUA_REGISTRYINDEX, child.ref);
      luaL_unref(W, LUA_REGISTRYINDEX, child.ref);
      variables.push_back(VariableOf(W, child.name));
    }
    return {{"variables", variables}};
  }
  lua_State* T = container.thread;
  lua_Debug ar;
  if (!lua_getstack(T, container.level, &ar)) throw std::runtime_error("the frame is gone");
  lua_checkstack(T, 4);
  if (container.kind == Container::Upvalues) {
    lua_getinfo(T, "f", &ar);
    for (int i = 1;; ++i) {
      const char* name = lua_getupvalue(T, -1, i);
      if (!name) break;
      // VariableOf takes the value off again, so the function is back at -1 for the next round
      // even when T and W are the same state.
      lua_xmove(T, W, 1);
      variables.push_back(VariableOf(W, name));
    }
    lua_pop(T, 1);
    return {{"variables", variables}};
  }
  const bool varargs = container.kind == Container::Varargs;
  for (int i = 1;; ++i) {
    // Extra arguments have negative indexes: the second is -2 and is shown as "[2]".
    const char* name = lua_getlocal(T, &ar, varargs ? -i : i);
    if (!name) break;
    lua_xmove(T, W, 1);
    if (!varargs && *name == '(') {  // the compiler's temporaries
      lua_pop(W, 1);
      continue;
    }
    variables.push_back(VariableOf(W, varargs ? "[" + std::to_string(i) + "]" : std::string(name)));
  }
  return {{"variables", variables}};
}

// The new value is given as an expression, evaluated first and kept at `value` on the work stack.
// It is then stored according to the container's kind, and the answer describes what was stored.
json Session::SetVariable(const json& args) {
  const int reference = args.value("variablesReference", 0);
  if (reference < 1 || reference > static_cast<int>(stop_->containers.size()))
    throw std::runtime_error("no such variables");
  const Container container = stop_->containers[reference - 1];
  const std::string name = args.value("name", "");
  lua_State* W = work_;
  const int top = lua_gettop(W);
  lua_State* T = container.thread;
  lua_Debug ar;
  // T is null for a Value container, which belongs to no frame.
  bool inFrame = T && lua_getstack(T, container.level, &ar);
  if (!inFrame) {  // a table's field: the value is read in the frame stopped in
    T = stop_->thread;
    inFrame = lua_getstack(T, stop_->skip, &ar);
  }
  std::string error;
  if (!EvaluateIn(inFrame ? T : nullptr, &ar, args.value("value", "nil"), error)) {
    lua_settop(W, top);
    throw std::runtime_error(error);
  }
  const int value = lua_gettop(W);
  bool set = false;
  if (container.kind == Container::Value) {
    // Function, table, key and value lie on the stack in that order for the protected call.
    lua_pushcfunction(W, SetField);
    lua_rawgeti(W, LUA_REGISTRYINDEX, container.ref);
    if (!PushKey(W, name)) {
      lua_settop(W, top);
      throw std::runtime_error("no field " + name);
    }
    lua_pushvalue(W, value);
    if (lua_pcall(W, 3, 0, 0) != 0) {
      error = TopText(W);
      lua_settop(W, top);
      throw std::runtime_error(error);
    }
    set = true;
  } else if (container.kind == Container::Upvalues) {
    lua_getinfo(T, "f", &ar);
    for (int i = 1; const char* upvalue = lua_getupvalue(T, -1, i); ++i) {
      lua_pop(T, 1);
      if (name != upvalue) continue;
      lua_pushvalue(W, value);
      lua_xmove(W, T, 1);
      // Takes the value off T; the function lies just below it, at -2.
      lua_setupvalue(T, -2, i);
      set = true;
      break;
    }
    lua_pop(T, 1);
  } else {
    const bool varargs = container.kind == Container::Varargs;
    int found = 0;
    // Runs on after a match, so of two locals with the same name the later one, which hides the
    // other in the script, is set.
    for (int i = 1; const char* local = lua_getlocal(T, &ar, varargs ? -i : i); ++i) {
      lua_pop(T, 1);
      if (varargs ? name == "[" + std::to_string(i) + "]" : name == local) found = i;
    }
    if (found) {
      lua_pushvalue(W, value);
      lua_xmove(W, T, 1);
      lua_setlocal(T, &ar, varargs ? -found : found);
      set = true;
    }
  }
  if (!set) {
    lua_settop(W, top);
    throw std::runtime_error("no variable " + name);
  }
  // Cuts the stack back to the value, which VariableOf then uses up.
  lua_settop(W, value);
  json variable = VariableOf(W, name);
  lua_settop(W, top);
  return {{"value", variable["value"]}, {"type", variable["type"]},
          {"variablesReference", variable["variablesReference"]}};
}

// ---- evaluation ----

void Session::PushFrameEnv(lua_State* T, lua_Debug* ar) {
  lua_State* W = work_;
  lua_checkstack(W, 8);
  lua_checkstack(T, 4);
  lua_newtable(W);
  const int env = lua_gettop(W);
  lua_getinfo(T, "f", ar);
  // A C function's upvalues have no names to find them by.
  if (!lua_iscfunction(T, -1))
    for (int i = 1; const char* name = lua_getupvalue(T, -1, i); ++i) {
      lua_xmove(T, W, 1);
      lua_setfield(W, env, name);
    }
  // The environment takes the function's place on T and then moves to W, so T's stack is as high
  // as before.
  lua_getfenv(T, -1);
  lua_remove(T, -2);
  lua_xmove(T, W, 1);
  // Names not of the frame are the function's globals, read and written.
  lua_newtable(W);
  lua_pushvalue(W, -2);
  lua_setfield(W, -2, "__index");
  lua_pushvalue(W, -2);
  lua_setfield(W, -2, "__newindex");
  lua_setmetatable(W, env);
  lua_pop(W, 1);
  for (int i = 1; const char* name = lua_getlocal(T, ar, i); ++i) {
    lua_xmove(T, W, 1);
    if (*name == '(')
      lua_pop(W, 1);
    else
      lua_setfield(W, env, name);  // a later local of the same name hides the earlier
  }
}

// With a variable's value on W's top, replaced by what the environment at
// `env` holds under its name: when that is another value, it is moved to
// T's top (for the caller to set) and the answer is true.
static bool TakeChanged(lua_State* W, lua_State* T, int env, const char* name) {
  // W holds the old value with the new one above it. The comparison is raw, so no __eq of the
  // script runs and a different but "equal" table counts as a change.
  lua_getfield(W, env, name);
  const bool changed = !lua_rawequal(W, -1, -2);
  lua_remove(W, -2);
  if (changed)
    lua_xmove(W, T, 1);
  else
    lua_pop(W, 1);
  return changed;
}

void Session::WriteBackLocals(lua_State* T, lua_Debug* ar, int env) {
  lua_State* W = work_;
  // An expression can name just the last of several locals called the same: with `x` at 2 and at
  // 5, index 5 is the one written.
  std::map<std::string, int> last;  // each name's innermost local
  for (int i = 1; const char* name = lua_getlocal(T, ar, i); ++i) {
    lua_pop(T, 1);
    if (*name != '(') last[name] = i;
  }
  for (const auto& [name, index] : last) {
    lua_getlocal(T, ar, index);
    lua_xmove(T, W, 1);
    if (TakeChanged(W, T, env, name.c_str())) lua_setlocal(T, ar, index);
  }
  lua_getinfo(T, "f", ar);
  // Kept as an absolute index, as TakeChanged may push a value above the function.
  const int function = lua_gettop(T);
  if (!lua_iscfunction(T, function))
    for (int i = 1; const char* name = lua_getupvalue(T, function, i); ++i) {
      lua_xmove(T, W, 1);
      if (last.count(name)) {  // hidden by a local
        lua_pop(W, 1);
        continue;
      }
      if (TakeChanged(W, T, env, name)) lua_setupvalue(T, function, i);
    }
  lua_pop(T, 1);
}

// Leaves one result on work_'s top when it succeeds; when it fails, the stack is as before and
// `error` holds the text. With a null T the chunk sees its default globals and nothing is written
// back.
bool Session::EvaluateIn(lua_State* T, lua_Debug* ar, const std::string& expression, std::string& error) {
  lua_State* W = work_;
  lua_checkstack(W, 8);
  // Tried as an expression first: "x + 1" compiles as "return x + 1". "x = 5" does not and is
  // compiled as it stands; lua_pcall then makes its missing result nil.
  const std::string asValue = "return " + expression;
  if (luaL_loadbuffer(W, asValue.data(), asValue.size(), "=eval") != 0) {
    lua_pop(W, 1);
    if (luaL_loadbuffer(W, expression.data(), expression.size(), "=eval") != 0) {
      error = TopText(W);
      lua_pop(W, 1);
      return false;
    }
  }
  // The stack goes from chunk to chunk, env, env; lua_setfenv uses up the copy, and the insert
  // leaves env below the chunk, where it outlives the call. `env` stays 0 when there is no frame.
  int env = 0;
  if (T) {
    PushFrameEnv(T, ar);
    lua_pushvalue(W, -1);
    lua_setfenv(W, -3);
    lua_insert(W, -2);
    env = lua_gettop(W) - 1;
  }
  // Functions called by the expression may hold breakpoints or raise errors; none of them may stop
  // the game from here.
  evaluating_ = true;
  const int status = lua_pcall(W, 0, 1, 0);
  evaluating_ = false;
  if (status != 0) {
    error = TopText(W);
    // The error's text and, with a frame, the environment below it.
    lua_pop(W, env ? 2 : 1);
    return false;
  }
  // Done after a success alone, so an expression that fails halfway leaves the frame's variables
  // as they were.
  if (env) {
    WriteBackLocals(T, ar, env);
    lua_remove(W, env);
  }
  return true;
}

// Replaces each {expression} of a log message by its value: "hp {hp}" gives "hp 40" when hp is 40.
// An expression ends at the first '}'; a '{' without one is plain text. One that fails puts its
// error between the braces, and the rest of the message is still written.
std::string Session::Interpolate(lua_State* T, lua_Debug* ar, const std::string& message) {
  std::string out;
  for (std::size_t i = 0; i < message.size(); ++i) {
    const std::size_t close = message[i] == '{' ? message.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      out += message[i];
      continue;
    }
    std::string error;
    const int top = lua_gettop(work_);
    if (EvaluateIn(T, ar, message.substr(i + 1, close - i - 1), error))
      out += lua_type(work_, -1) == LUA_TSTRING ? lua_tostring(work_, -1) : Describe(work_, -1).value;
    else
      out += "{" + error + "}";
    // Drops the result, so a message with many expressions does not fill the stack.
    lua_settop(work_, top);
    i = close;
  }
  return out;
}

// Works while the game runs too, on the main state and with globals alone. A frameId counts during
// a stop; without one, or with one that is gone, the expression also sees just the globals.
json Session::Evaluate(const json& args) {
  if (!state_) throw std::runtime_error("no scripts are running");
  if (!stop_) work_ = L_;
  lua_State* T = nullptr;
  lua_Debug ar;
  const bool inFrame = stop_ && args.contains("frameId") && FrameOf(args["frameId"].get<int>(), T, ar);
  const int top = lua_gettop(work_);
  std::string error;
  if (!EvaluateIn(inFrame ? T : nullptr, &ar, args.value("expression", ""), error)) {
    lua_settop(work_, top);
    throw std::runtime_error(error);
  }
  // While the game runs a table is described but cannot be opened, as AddContainer keeps no
  // reference without a stop.
  json variable = VariableOf(work_, "");
  lua_settop(work_, top);
  return {{"result", variable["value"]}, {"type", variable["type"]},
          {"variablesReference", variable["variablesReference"]}};
}

// Lists the chunks the state says it has loaded, and nothing when no scripts run.
json Session::LoadedSources() {
  json sources = json::array();
  if (state_)
    for (const std::string& chunk : state_->loadedChunks()) sources.push_back(SourceOf(chunk.c_str()));
  return {{"sources", sources}};
}

}  // namespace debugger
