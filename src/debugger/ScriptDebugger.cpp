/*
 * Ties the debugger to the game: Listen opens the port and hooks into the start of the scripts,
 * Update serves the editor, and OnDestroy takes it all down. Until Listen is called there is no
 * session, and the other methods do nothing or answer 0.
 */
#include "debugger/ScriptDebugger.h"

#include "debugger/DapServer.h"
#include "debugger/Session.h"
#include "engine/core/Log.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"

namespace debugger {

// Defined here, where DapServer and Session are complete types, as unique_ptr needs them to
// delete.
ScriptDebugger::ScriptDebugger() = default;
ScriptDebugger::~ScriptDebugger() = default;

void ScriptDebugger::Listen(const DebugOptions& options) {
  server_ = std::make_unique<DapServer>(options.address, options.port);
  session_ = std::make_unique<Session>(*server_, SourceMap(options.sourceRoot));
  wait_ = options.wait;
  Holmfast::LuaManager::scriptsStarting() = [this](lua::State& state) {
    session_->Attach(&state);
    // Only the first start waits: a restart goes on with the editor's breakpoints.
    if (std::exchange(wait_, false)) {
      engine::Log::Info("debugger: waiting for an editor to attach and set its breakpoints");
      session_->WaitForConfiguration();
    }
  };
  engine::Log::Info("debugger: listening on " + options.address + ":" + std::to_string(server_->port()));
}

int ScriptDebugger::port() const { return server_ ? server_->port() : 0; }

void ScriptDebugger::SetWhilePaused(std::function<bool()> pump) {
  if (session_) session_->whilePaused = std::move(pump);
}

void ScriptDebugger::Update() {
  if (session_) session_->Poll();
}

void ScriptDebugger::OnDestroy() {
  if (!session_) return;
  // The callback holds `this` and the session refers to the server, hence this order.
  Holmfast::LuaManager::scriptsStarting() = nullptr;
  session_.reset();
  server_.reset();
}

}  // namespace debugger
