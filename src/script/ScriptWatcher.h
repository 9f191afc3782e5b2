#pragma once
// Reloads the scripts while the game runs, for the desktop players: when a
// Lua file below the watched source tree changes, every file of the tree is
// compiled first; if all compile, the script bundles are packed again into
// the folder the script host reads them from, and the changed scripts are
// swapped into the running state (lua/HotSwap.h), the game staying where it
// was, and told by "game.OnReload(names)" when it has one. A game may ask
// for the whole state to be restarted instead (restartOnChange), in the
// dispatcher's next step. A file that does not compile is reported (in the
// log, and to the on-screen hook when one is set) and the scripts that run
// keep running; the next change is checked again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/io/TreeWatch.h"

namespace Holmfast {

class LuaManager;

class ScriptWatcher final : public engine::Component {
 public:
  // Where a reload error is shown on screen, when the UI can draw text; the current client's.
  static std::function<void(const std::string& message)>& errorDisplay();

  // Starts watching `source` (a Lua tree as `holmfast-pack bundle lua`
  // takes it); the bundles go where the script host loads them from.
  void Watch(std::string source);
  // A change restarts the scripts rather than swapping them in.
  bool restartOnChange = false;
  const std::string& bundleFolder() const { return bundleFolder_; }
  // Reloads started so far.
  int reloads() const { return reloads_; }

 protected:
  void Update() override;

 private:
  // "" when every file compiles; otherwise the compiler's messages.
  std::string CompileErrors() const;
  // Swaps the scripts at `paths` into the running state; the bundles just
  // written replace the loader's, for the scripts required later.
  void SwapIn(LuaManager& host, const std::vector<std::string>& paths, const std::vector<std::string>& bundles);

  std::string source_, bundleFolder_;
  std::optional<engine::TreeWatch> tree_;
  int reloads_ = 0;
};

}  // namespace Holmfast
