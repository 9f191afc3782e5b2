#pragma once
// The command controller: message name -> command class, and the views
// that listen to message names. Both maps sit behind one lock; commands
// and views run after it is released. One per client.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/reflect/Object.h"
#include "host/Message.h"

namespace Holmfast {

class View;

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Execute(const IMessage& message) = 0;
};

// Base of commands: a fresh object runs for every message, so commands keep no state.
class ControllerCommand : public ICommand {
 public:
  void Execute(const IMessage&) override {}
};

using CommandFactory = std::function<std::unique_ptr<ICommand>()>;

template <class T>
CommandFactory CommandType() {
  return [] { return std::make_unique<T>(); };
}

class Controller {
 public:
  // The current client's controller, made at its first use.
  static Controller& Instance();

  void RegisterCommand(const std::string& name, CommandFactory type);
  bool HasCommand(const std::string& name) const;
  void RemoveCommand(const std::string& name);

  void RegisterViewCommand(View* view, const std::vector<std::string>& names);
  void RemoveViewCommand(View* view, const std::vector<std::string>& names);

  void ExecuteCommand(const IMessage& message);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, CommandFactory> commands_;
  std::vector<std::pair<engine::Ref<View>, std::vector<std::string>>> views_;
};

}  // namespace Holmfast
