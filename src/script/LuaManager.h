#pragma once
// The script host: owns the client's one Lua state, loads the game's
// scripts from the script bundles, runs "game.lua" and calls "game.Main",
// and can throw the state away and start the scripts again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/reflect/Callable.h"
#include "engine/reflect/Variant.h"
#include "host/Base.h"
#include "script/LuaLoader.h"

namespace engine {
class LoadRequest;
}  // namespace engine

namespace lua {
class State;
class LuaLooper;
}  // namespace lua

namespace Holmfast {

class LuaManager final : public Manager {
 public:
  LuaManager();
  ~LuaManager() override;

  // Starts the scripts; returns at once, the work goes on over later frames.
  void InitStart(std::string type, std::int32_t param1, std::int32_t param2);
  // Ends the scripts and starts them again, in the dispatcher's next step.
  void Restart();
  void DoFile(const std::string& filename);
  // Runs `chunk`; false (the error logged with its traceback) when it fails.
  bool DoString(const std::string& chunk, const std::string& chunkName);
  // Calls the function at a dotted path; a missing one is logged and skipped.
  void CallFunction(const std::string& funcName, const std::vector<engine::Variant>& args);
  engine::CallablePtr getFunction(const std::string& funcName);
  void LuaGC();
  // Ends the state; closing twice is harmless.
  void Close();

  lua::State* lua() const { return lua_.get(); }
  // Called with the state before "game.lua" runs, at each start of the
  // scripts (a script debugger attaches there); the current client's.
  static std::function<void(lua::State& state)>& scriptsStarting();
  // "game.Main" has returned and the scripts get their frames; false while
  // they load, after a failed start and once closed.
  bool running() const;
  LuaLoader* loader() const { return loader_.get(); }
  const std::string& main_type() const { return main_type_; }
  std::int32_t param1() const { return param1_; }
  std::int32_t param2() const { return param2_; }
  std::int32_t useLuaDebug = 0;

  // The start's steps.
  void InitLuaPath();
  void InitLuaBundle(std::function<void()> complate);
  engine::Routine LoadLuaBundle(std::vector<std::string> names, std::function<void()> complate);
  // The bundles that `list` (a request for ScriptBundles::kListName) names, then `complate`.
  engine::Routine LoadListedBundles(std::shared_ptr<engine::LoadRequest> list, std::function<void()> complate);
  void StartMain();
  void StartLooper();

 protected:
  void Awake() override;

 private:
  // The creation step: a new loader and state with the libraries and bindings.
  void Create();

  std::unique_ptr<LuaLoader> loader_;
  std::unique_ptr<lua::State> lua_;
  engine::Ref<lua::LuaLooper> loop_;
  std::string main_type_;
  std::int32_t param1_ = 0;
  std::int32_t param2_ = 0;
};

}  // namespace Holmfast
