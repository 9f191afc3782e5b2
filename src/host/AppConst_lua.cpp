// Describes AppConst to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/AppConst.h"

namespace Holmfast {

// Gives scripts two kinds of static: constants and the computed FrameworkRoot through getters, and
// the client's settings as fields tied to members of AppSettings.
void RegisterAppConst(engine::ClassRegistry& registry) {
  auto& c = registry.Class<AppConst>("AppConst", "Holmfast");
  c.StaticProperty("ExampleMode", [] { return AppConst::ExampleMode; });
  c.StaticProperty("UpdateMode", [] { return AppConst::UpdateMode; });
  c.StaticProperty("LuaByteMode", [] { return AppConst::LuaByteMode; });
  c.StaticProperty("LuaBundleMode", [] { return AppConst::LuaBundleMode; });
  c.StaticProperty("DebugMode", [] { return AppConst::DebugMode; });
  c.StaticProperty("TimerInterval", [] { return AppConst::TimerInterval; });
  c.StaticProperty("GameFrameRate", [] { return AppConst::GameFrameRate; });
  // The text constants are returned as std::string, so the registry handles a string value and not
  // a raw character pointer.
  c.StaticProperty("AppName", [] { return std::string(AppConst::AppName); });
  c.StaticProperty("LuaTempDir", [] { return std::string(AppConst::LuaTempDir); });
  c.StaticProperty("ExtName", [] { return std::string(AppConst::ExtName); });
  c.StaticProperty("AppPrefix", [] { return std::string(AppConst::AppPrefix); });
  c.StaticProperty("WebUrl", [] { return std::string(AppConst::WebUrl); });
  // Settings is passed as a function together with a member pointer, not called here. Registration
  // therefore binds to no particular client's AppSettings, and a new setting needs both its member
  // in the struct and a line here.
  c.StaticField("LoadOrilRes", &AppConst::Settings, &AppSettings::LoadOrilRes);
  c.StaticField("UserId", &AppConst::Settings, &AppSettings::UserId);
  c.StaticField("SocketPort", &AppConst::Settings, &AppSettings::SocketPort);
  c.StaticField("SocketAddress", &AppConst::Settings, &AppSettings::SocketAddress);
  c.StaticField("TestExtranet", &AppConst::Settings, &AppSettings::TestExtranet);
  c.StaticField("TestExtranetChannelId", &AppConst::Settings, &AppSettings::TestExtranetChannelId);
  c.StaticField("TestExtranetType", &AppConst::Settings, &AppSettings::TestExtranetType);
  // Registered as a function because the path is put together from the data path at each call.
  c.StaticProperty("FrameworkRoot", &AppConst::FrameworkRoot);
}

}  // namespace Holmfast
