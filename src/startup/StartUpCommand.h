#pragma once
// The commands of the start-up: "StartUp" attaches the managers to the host
// object; "DispatchMessage" hands a message to the script table "Network".
#include <cstdint>
#include <utility>

#include "engine/reflect/Variant.h"
#include "host/Base.h"
#include "host/Controller.h"

namespace Holmfast {

// How the start-up builds the current client. A client without a display
// (a load bot) leaves out the testers' console: its GUI layer and Dear
// ImGui's context are one per process, which clients on other threads would share.
struct StartUpOptions {
  bool console = true;
  static StartUpOptions& OfThisClient();
};

// The body of "DispatchMessage": a message id and its buffer.
using SocketMessage = std::pair<std::int32_t, engine::Variant>;

class StartUpCommand final : public ControllerCommand {
 public:
  void Execute(const IMessage& message) override;

 private:
  // The SDK bridges: texts from native code, and the back key.
  static void AddSdkBridges();
};

class SocketCommand final : public ControllerCommand {
 public:
  void Execute(const IMessage& message) override;
};

// The status view on "GlobalGenerator": it listens to the update messages
// and has nothing to show for them.
class AppView final : public View {
 protected:
  void Awake() override;
};

// Placed in the first scene: starts the application when it becomes active.
class Main final : public engine::Component {
 protected:
  void Awake() override;
};

}  // namespace Holmfast
