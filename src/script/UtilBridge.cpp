#include "script/UtilBridge.h"

#include "engine/Engine.h"
#include "script/Chlxor.h"
#include "script/LuaManager.h"
#include "script/UtilHttp.h"
#include "startup/Facade.h"
#include "startup/GameManager.h"
#include "startup/Names.h"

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
  GameManager* runner = GameManager::Instance.get();
  if (!runner) return;
  runner->StartRoutine(_downLoadText(path, "", [](bool ok, const std::string& text) {
    if (ok) DoString(text, "LuaState");
  }));
}

void DoUrl(const std::string& url) { DoPath(url); }

void ChlxorDoPath(const std::string& path) {
  GameManager* runner = GameManager::Instance.get();
  if (!runner) return;
  runner->StartRoutine(_downLoadBytes(path, "", [](bool ok, std::shared_ptr<std::vector<std::uint8_t>> bytes) {
    if (!ok || !bytes) return;
    Chlxor::DecodeAll(*bytes);
    DoString(std::string(bytes->begin(), bytes->end()), "LuaState");
  }));
}

}  // namespace Holmfast::Util
