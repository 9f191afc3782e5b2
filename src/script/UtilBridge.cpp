#include "script/UtilBridge.h"

#include "codec/Chlxor.h"
#include "engine/Engine.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "script/LuaManager.h"
#include "script/UtilHttp.h"

namespace Holmfast::Util {
namespace {

LuaManager* ScriptHost() { return AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua); }

}  // namespace

void CallMethod(const std::string& module, const std::string& func, const std::vector<engine::Variant>& args) {
  LuaManager* host = ScriptHost();
  if (!host) return;
  host->CallFunction(module.empty() ? func : module + "." + func, args);
}

void DoString(const std::string& chunk, const std::string& chunkName) {
  if (LuaManager* host = ScriptHost()) host->DoString(chunk, chunkName);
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
