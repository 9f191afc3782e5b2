#pragma once
// A desktop-player package with real script bundles in a temporary folder,
// started the way the player starts it: the host object with Main; for the
// fixture's client, or for any client current where the helpers are called.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "script/ScriptBundles.h"
#include "startup/StartUpCommand.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace testing_support {

// A desktop-player package with real script bundles below `dir`: script
// sources by path below the source tree ("game.lua", "ui/panel.lua").
inline void PackScripts(const TempDir& dir, const std::map<std::string, std::string>& scripts) {
  dir.Write("app/StreamingAssets/version.json", "{\"version\":\"1.0.0\"}\n");
  for (auto& [path, source] : scripts) dir.Write("src/" + path, source);
  Holmfast::ScriptBundles::Pack(dir / "src", dir / "app/StreamingAssets/lua");
}

// Starts the current client on that package the way the player does: the
// host object with Main.
inline void StartPlayer(const TempDir& dir) {
  engine::Application::SetPlatform(engine::RuntimePlatform::WindowsPlayer);
  engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
}

// The current client's script host, once the start-up has attached it.
inline Holmfast::LuaManager* ScriptHost() {
  return Holmfast::AppFacade::Instance().GetManager<Holmfast::LuaManager>(Holmfast::ManagerName::Lua);
}

// The value of a Lua expression in the current client's running state, as
// text ("nil" when absent).
inline std::string EvalScript(const std::string& expression) {
  Holmfast::LuaManager* host = ScriptHost();
  if (!host || !host->lua()) return "no state";
  std::vector<engine::Variant> results;
  if (!host->lua()->DoString("return tostring(" + expression + ")", "eval", &results) || results.empty())
    return "error";
  return results[0].AsString();
}

class ScriptHostFixture : public EngineFixture {
 protected:
  TempDir dir;

  void Package(const std::map<std::string, std::string>& scripts) { PackScripts(dir, scripts); }
  void Start() { StartPlayer(dir); }
  Holmfast::LuaManager* lua() { return ScriptHost(); }

  // Runs `chunk` in the running state; a failure shows it and the errors logged.
  void Run(const std::string& chunk) {
    ASSERT_TRUE(lua() && lua()->DoString(chunk, "test"))
        << chunk << "\n" << testing::PrintToString(Messages(engine::LogType::Error));
  }

  std::string Eval(const std::string& expression) { return EvalScript(expression); }

  bool StartedWith(const std::string& type) {
    return FramesUntil([&] { return Eval("started") == type; }, 600);
  }
};

}  // namespace testing_support
