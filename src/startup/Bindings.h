#pragma once
// The host classes scripts can see, described once in the class registry.
// Each subsystem's registration function lives beside its class
// (GameManager_lua.cpp); RegisterHostClasses runs them all, once.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterHostClasses();

void RegisterUtilPlatform(engine::ClassRegistry&);
void RegisterAppConst(engine::ClassRegistry&);
void RegisterGameManager(engine::ClassRegistry&);
void RegisterVersionCfg(engine::ClassRegistry&);
void RegisterBuildVersionCfg(engine::ClassRegistry&);
void RegisterGlobalPath(engine::ClassRegistry&);
void RegisterUtilMd5(engine::ClassRegistry&);
void RegisterLuaManager(engine::ClassRegistry&);
void RegisterChlxor(engine::ClassRegistry&);
void RegisterThreadMgr(engine::ClassRegistry&);
void RegisterUtilScript(engine::ClassRegistry&);
void RegisterUtilGeneral(engine::ClassRegistry&);
void RegisterByteBuffer(engine::ClassRegistry&);
void RegisterNetworkManager(engine::ClassRegistry&);
void RegisterLuaHelper(engine::ClassRegistry&);
void RegisterResourceManager(engine::ClassRegistry&);
void RegisterEngineClasses(engine::ClassRegistry&);

}  // namespace Holmfast
