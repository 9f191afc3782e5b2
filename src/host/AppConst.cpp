#include "host/AppConst.h"

#include "engine/core/Application.h"

namespace Holmfast {

std::string AppConst::FrameworkRoot() { return engine::Application::dataPath() + "/Holmfast"; }

const LuaConst& LuaConst::Get() {
  static const LuaConst values = [] {
    LuaConst c;
    const std::string& data = engine::Application::dataPath();
    c.luaDir = data + "/Holmfast/Lua";
    c.osDir = "Android";
    c.luaResDir = engine::Application::persistentDataPath() + "/" + c.osDir + "/Lua";
    c.zbsDir = c.luaResDir + "/mobdebug/";
    c.toluaDir = data + "/Holmfast/ToLua/Lua";
    return c;
  }();
  return values;
}

}  // namespace Holmfast
