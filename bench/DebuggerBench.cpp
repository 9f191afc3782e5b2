// What the script debugger costs a script: the same script work with no
// debugger, with the debugger listening but no editor attached (no hook),
// and with an editor whose one breakpoint is in another file than the hot
// one (a probe in that file's code, no hook). Each with the JIT on, and off
// as on the phones that forbid it.
#include <benchmark/benchmark.h>

#include <memory>

#include "debugger/DapServer.h"
#include "debugger/DapTestClient.h"
#include "debugger/Session.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "lua/LuaState.h"

namespace {

const char* const kHot = R"(
local other = require("other")
local function area(w, h) return w * h end
local function shape(i) return { w = i % 7, h = i % 5 } end
function work(n)
  local total = 0
  for i = 1, n do
    local s = shape(i)
    total = total + area(s.w, s.h)
  end
  return total + other.f(0)
end
)";
const char* const kOther = "local other = {}\nfunction other.f(x)\n  return x + 1\nend\nreturn other\n";

enum Mode { kNoDebugger, kNoEditor, kBreakpointElsewhere };

void BM_ScriptDebugger_Work(benchmark::State& s) {
  engine::Log::SetConsoleEnabled(false);
  const auto mode = static_cast<Mode>(s.range(0));
  const bool jit = s.range(1) != 0;
  lua::State state;
  state.SetLoader([](std::string_view name) -> std::optional<std::string> {
    if (name == "other") return std::string(kOther);
    return std::nullopt;
  });
  state.DoString(jit ? "jit.on()" : "jit.off()", "=bench");
  state.DoString(kHot, "@hot.lua");
  std::unique_ptr<debugger::DapServer> server;
  std::unique_ptr<debugger::Session> session;
  std::unique_ptr<debugger_test::DapTestClient> client;
  if (mode != kNoDebugger) {
    server = std::make_unique<debugger::DapServer>("127.0.0.1", 0);
    session = std::make_unique<debugger::Session>(*server, debugger::SourceMap());
    session->Attach(&state);
  }
  if (mode == kBreakpointElsewhere) {
    client = std::make_unique<debugger_test::DapTestClient>(server->port());
    client->Send("initialize");
    client->Send("setBreakpoints", {{"source", {{"path", "other.lua"}}}, {"breakpoints", {{{"line", 1}}}}});
    client->Send("configurationDone");
    if (!client->WaitFor([](auto& m) { return debugger_test::DapTestClient::IsResponse(m, "configurationDone"); },
                         [&] { session->Poll(); }) ||
        lua_gethook(state.L())) {
      s.SkipWithError("the editor's breakpoint was not placed as a probe");
      return;
    }
  }
  auto work = state.GetFunction("work");
  for (auto _ : s) benchmark::DoNotOptimize(work->Invoke<double>(2000));
  s.SetLabel(std::string(mode == kNoDebugger ? "no debugger" : mode == kNoEditor ? "no editor" : "breakpoint elsewhere") +
             (jit ? ", JIT" : ", interpreter"));
}
BENCHMARK(BM_ScriptDebugger_Work)->ArgsProduct({{kNoDebugger, kNoEditor, kBreakpointElsewhere}, {1, 0}});

}  // namespace
