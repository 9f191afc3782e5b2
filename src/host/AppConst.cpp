/*
 * Finds the settings and Lua folders of the current client in its context, and builds the folder
 * paths from the engine's data paths.
 */
#include "host/AppConst.h"

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"

namespace Holmfast {
namespace {

// Its initialiser runs Compute when the context creates it; a plain LuaConst would start with
// empty paths.
struct ClientLuaConst {
  LuaConst values = LuaConst::Compute();
};

}  // namespace

AppSettings& AppConst::Settings() { return engine::ClientContext::Current().Get<AppSettings>(); }

std::string AppConst::FrameworkRoot() { return engine::Application::dataPath() + "/Holmfast"; }

const LuaConst& LuaConst::Get() { return engine::ClientContext::Current().Get<ClientLuaConst>().values; }

LuaConst LuaConst::Compute() {
  LuaConst c;
  const std::string& data = engine::Application::dataPath();
  c.luaDir = data + "/Holmfast/Lua";
  c.osDir = "Android";
  c.luaResDir = engine::Application::persistentDataPath() + "/" + c.osDir + "/Lua";
  // Built on luaResDir, so it must follow it; this path alone ends in a slash.
  c.zbsDir = c.luaResDir + "/mobdebug/";
  c.toluaDir = data + "/Holmfast/ToLua/Lua";
  return c;
}

}  // namespace Holmfast
