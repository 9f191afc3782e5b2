// Describes ProfilerLog to the class registry, for scripts and content.
#include "debug/ProfilerLog.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

// The quoted strings are the names under which the registry knows the members, so a C++ member can
// be renamed by changing only its pointer here, while a changed string changes what scripts and
// content must write.
void RegisterProfilerLog(engine::ClassRegistry& registry) {
  auto& log = registry.Class<ProfilerLog, engine::Component>("ProfilerLog", "Holmfast");
  log.Field("AllowDebugging", &ProfilerLog::AllowDebugging);
  // This name and _skin carry a leading underscore that the C++ members baseFontSize and skin
  // lack.
  log.Field("_baseFontSize", &ProfilerLog::baseFontSize);
  log.Field("_skin", &ProfilerLog::skin);
  log.Field("logOpen", &ProfilerLog::logOpen);
  log.Field("showMsgLog", &ProfilerLog::showMsgLog);
  log.Field("showTrace", &ProfilerLog::showTrace);
  log.Field("luaUpdateInfo", &ProfilerLog::luaUpdateInfo);
  log.Field("effectPoolInfo", &ProfilerLog::effectPoolInfo);
  log.Field("texturePoolInfo", &ProfilerLog::texturePoolInfo);
  log.Field("assetPoolInfo", &ProfilerLog::assetPoolInfo);
  log.Field("tpPoolInfo", &ProfilerLog::tpPoolInfo);
  log.Field("soundPoolInfo", &ProfilerLog::soundPoolInfo);
  log.Field("uiPoolInfo", &ProfilerLog::uiPoolInfo);
  log.Field("doLuaToolString", &ProfilerLog::doLuaToolString);
  log.Field("doLuaToolFileName", &ProfilerLog::doLuaToolFileName);
  log.Field("doLuaToolUrl", &ProfilerLog::doLuaToolUrl);
  // The one method registered here; the Press actions and the tab switching are left out.
  log.Method("ScaleToScreen", &ProfilerLog::ScaleToScreen);
}

}  // namespace Holmfast
