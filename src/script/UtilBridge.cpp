#include "script/UtilBridge.h"

#include "codec/Chlxor.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "script/UtilHttp.h"

namespace Holmfast::Util {
namespace {

// The current client's registered script host.
struct ScriptHost {
  engine::Ref<LuaManager> kept;
  LuaManager* host = nullptr;
};

// The registered script host's state, found by name only when the one
// kept is gone: the host calls scripts many times a frame. Main thread only,
// where objects are destroyed, so a check for expiry is enough between calls
// (no lock of the weak reference).
lua::State* ScriptState() {
  ScriptHost& client = engine::ClientContext::Current().Get<ScriptHost>();
  if (!client.host || client.kept.weak().expired() || !client.host->IsAlive()) {
    client.host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    client.kept = engine::Ref<LuaManager>(client.host);
  }
  return client.host ? client.host->lua() : nullptr;
}

}  // namespace

void CallMethod(std::string_view module, std::string_view func, const std::vector<engine::Variant>& args) {
  if (lua::State* state = ScriptState()) state->CallFunction(module, func, args);
}

void DoString(const std::string& chunk, const std::string& chunkName) {
  if (lua::State* state = ScriptState()) state->DoString(chunk, chunkName);
}

void CallMethodFromScript(const std::string& module, const std::string& func,
                          const std::vector<engine::Variant>& args) {
  if (lua::State* state = ScriptState()) state->CallFunction(module, func, args, lua::State::OnError::Raise);
}

void DoStringFromScript(const std::string& chunk, const std::string& chunkName) {
  if (lua::State* state = ScriptState()) state->DoString(chunk, chunkName, nullptr, lua::State::OnError::Raise);
}

void DoPath(const std::string& path) {
  engine::Component* runner = AppFacade::Instance().RoutineRunner();
  if (!runner) return;
  runner->StartRoutine(_downLoadText(path, "", [](bool ok, const std::string& text) {
    if (ok) DoString(text, "LuaState");
  }));
}

void DoUrl(const std::string& url) { DoPath(url); }

void ChlxorDoPath(const std::string& path) {
  engine::Component* runner = AppFacade::Instance().RoutineRunner();
  if (!runner) return;
  runner->StartRoutine(_downLoadBytes(path, "", [](bool ok, std::shared_ptr<std::vector<std::uint8_t>> bytes) {
    if (!ok || !bytes) return;
    Chlxor::DecodeAll(*bytes);
    DoString(std::string(bytes->begin(), bytes->end()), "LuaState");
  }));
}

}  // namespace Holmfast::Util
