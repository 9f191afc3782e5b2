// The global `bot` of a bot script: who it is, and what it marks.
//
//   bot.id, bot.seed, bot.count      this bot's id (0..count-1), its seed, the run's bots
//   bot.host, bot.port               the --server to play against
//   bot.Begin(type) / bot.End(type)  a request of `type` begins / ends (End returns its ms)
//   bot.Mark(type, ms)               a latency measured by the script itself
//   bot.Error(kind)                  an error of the script's own kind
//   bot.Done()                       the bot has played: it leaves after this frame
#include <lua.hpp>

#include <string_view>

#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "tools/bots/Bot.h"

namespace Holmfast::bots {
namespace {

Bot& Self(lua_State* L) { return *static_cast<Bot*>(lua_touserdata(L, lua_upvalueindex(1))); }

std::string_view Text(lua_State* L, int index) {
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, index, &size);
  return {text, size};
}

int Begin(lua_State* L) {
  Self(L).Begin(Text(L, 1));
  return 0;
}

int End(lua_State* L) {
  const double ms = Self(L).End(Text(L, 1));
  if (ms < 0) return luaL_error(L, "bot.End(\"%s\") without a bot.Begin", lua_tostring(L, 1));
  lua_pushnumber(L, ms);
  return 1;
}

int Mark(lua_State* L) {
  Self(L).Mark(Text(L, 1), luaL_checknumber(L, 2));
  return 0;
}

int Error(lua_State* L) {
  Self(L).Error(Text(L, 1));
  return 0;
}

int Done(lua_State* L) {
  Self(L).Done();
  return 0;
}

}  // namespace

void InstallBotApi(Bot& bot) {
  auto* host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
  lua_State* L = host->lua()->L();
  lua_createtable(L, 0, 10);
  lua_pushnumber(L, static_cast<lua_Number>(bot.id()));
  lua_setfield(L, -2, "id");
  lua_pushnumber(L, bot.seed());
  lua_setfield(L, -2, "seed");
  lua_pushnumber(L, static_cast<lua_Number>(bot.settings().count));
  lua_setfield(L, -2, "count");
  lua_pushlstring(L, bot.settings().host.data(), bot.settings().host.size());
  lua_setfield(L, -2, "host");
  lua_pushinteger(L, bot.settings().port);
  lua_setfield(L, -2, "port");
  for (auto [name, function] : {std::pair{"Begin", &Begin}, {"End", &End}, {"Mark", &Mark}, {"Error", &Error},
                                {"Done", &Done}}) {
    lua_pushlightuserdata(L, &bot);
    lua_pushcclosure(L, function, 1);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, "bot");
}

}  // namespace Holmfast::bots
