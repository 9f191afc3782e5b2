/*
 * Routes a message by its name, either to one registered command or, when there is none, to the
 * views that listen for it. Registration and lookup share one lock, while commands and views run
 * outside it and may therefore call back into the controller.
 */
#include "host/Controller.h"

#include <algorithm>

#include "engine/core/ClientContext.h"
#include "host/Base.h"

namespace Holmfast {

Controller& Controller::Instance() { return engine::ClientContext::Current().Get<Controller>(); }

void Controller::RegisterCommand(const std::string& name, CommandFactory type) {
  std::lock_guard lock(mutex_);
  // A second registration under the same name replaces the first.
  commands_[name] = std::move(type);
}

bool Controller::HasCommand(const std::string& name) const {
  std::lock_guard lock(mutex_);
  return commands_.contains(name);
}

void Controller::RemoveCommand(const std::string& name) {
  std::lock_guard lock(mutex_);
  commands_.erase(name);
}

void Controller::RegisterViewCommand(View* view, const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(views_.begin(), views_.end(), [view](auto& e) { return e.first.get() == view; });
  if (it == views_.end()) {
    views_.emplace_back(engine::Ref<View>(view), std::vector<std::string>{});
    it = views_.end() - 1;
  }
  // Skips names already listed, so a view gets a message once however often it registers.
  for (auto& name : names)
    if (std::find(it->second.begin(), it->second.end(), name) == it->second.end()) it->second.push_back(name);
}

void Controller::RemoveViewCommand(View* view, const std::vector<std::string>& names) {
  std::lock_guard lock(mutex_);
  for (auto& [ref, list] : views_)
    if (ref.get() == view) std::erase_if(list, [&](auto& n) { return std::find(names.begin(), names.end(), n) != names.end(); });
}

void Controller::ExecuteCommand(const IMessage& message) {
  CommandFactory command;
  std::vector<engine::Ref<View>> listeners;
  {
    std::lock_guard lock(mutex_);
    if (auto it = commands_.find(message.Name()); it != commands_.end()) {
      command = it->second;
    } else {
      // Entries whose view is gone are dropped here, during dispatch.
      std::erase_if(views_, [](auto& e) { return !e.first; });
      for (auto& [view, names] : views_)
        if (std::find(names.begin(), names.end(), message.Name()) != names.end()) listeners.push_back(view);
    }
  }
  if (command) {
    // The factory may return null, in which case nothing runs and the views are still not told.
    if (auto object = command()) object->Execute(message);
    return;
  }
  for (auto& view : listeners)
    if (View* v = view.get()) v->OnMessage(message);
}

}  // namespace Holmfast
