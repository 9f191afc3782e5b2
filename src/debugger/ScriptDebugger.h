#pragma once
// The script debugger of a player: serves the Debug Adapter Protocol on a
// TCP port, attaches to the script host's state at each start of the
// scripts, and serves the editor once a frame while the game runs (and in
// its own loop while the game is stopped).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace debugger {

class DapServer;
class Session;

struct DebugOptions {
  std::string address = "127.0.0.1";  // loopback unless asked otherwise
  int port = 0;                       // 0: a free one
  bool wait = false;                  // hold "game.Main" until an editor is configured
  std::string sourceRoot;             // the game's source folder, for the editor's paths
};

class ScriptDebugger final : public engine::Component {
 public:
  ScriptDebugger();
  ~ScriptDebugger() override;
  // Starts listening and logs "debugger: listening on ADDRESS:PORT"; throws
  // std::runtime_error when the address cannot be listened on.
  void Listen(const DebugOptions& options);
  int port() const;
  // Pumps the window and draws its last frame while the game is stopped;
  // false once the window closes.
  void SetWhilePaused(std::function<bool()> pump);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<DapServer> server_;
  std::unique_ptr<Session> session_;
  bool wait_ = false;
};

}  // namespace debugger
