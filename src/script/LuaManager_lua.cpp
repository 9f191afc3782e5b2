// Describes LuaManager to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "script/LuaManager.h"

namespace Holmfast {

// The single steps of the start, such as InitLuaPath and StartMain, are left out, so these
// bindings offer only InitStart and Restart, which run them in order. Scripts use the quoted
// names; renaming one breaks its callers.
void RegisterLuaManager(engine::ClassRegistry& registry) {
  auto& c = registry.Class<LuaManager>("LuaManager", "Holmfast");
  c.Method("InitStart", &LuaManager::InitStart);
  c.Method("Restart", &LuaManager::Restart);
  c.Method("DoFile", &LuaManager::DoFile);
  c.Method("DoString", &LuaManager::DoString);
  c.Method("CallFunction", &LuaManager::CallFunction);
  c.Method("getFunction", &LuaManager::getFunction);
  c.Method("LuaGC", &LuaManager::LuaGC);
  c.Method("Close", &LuaManager::Close);
  c.Field("useLuaDebug", &LuaManager::useLuaDebug);
}

}  // namespace Holmfast
