#include "ui/EventHandlers.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "engine/core/Log.h"

namespace Holmfast {

void EventHandler::Run() const {
  if (!func) return;
  try {
    func->CallRaising(args);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

FunctionKey KeyOf(const engine::Callable* func) {
  return static_cast<FunctionKey>(std::hash<const void*>{}(func));
}

void Execute(const EventHandlerList& list) {
  std::size_t index = 0;
  while (index < list.size()) {
    const EventHandlerPtr entry = list[index];
    if (entry) entry->Run();
    if (list.size() <= index) break;
    if (list[index] == entry) ++index;
  }
}

std::string FormatName(const char* message, const std::string& name) {
  std::string text = message;
  if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
  return text;
}

bool AddHandler(EventHandlerList& list, EventHandlerMap& map, engine::CallablePtr func,
                std::vector<engine::Variant> args, const char* duplicate, const std::string& objectName) {
  const FunctionKey key = KeyOf(func.get());
  if (map.contains(key)) {
    engine::Log::Warning(FormatName(duplicate, objectName));
    return false;
  }
  auto entry = std::make_shared<EventHandler>(EventHandler{std::move(func), std::move(args)});
  map.emplace(key, entry);
  list.push_back(std::move(entry));
  return true;
}

bool RemoveHandler(EventHandlerList& list, EventHandlerMap& map, const engine::Callable* func, const char* missing,
                   const std::string& objectName) {
  auto found = map.find(KeyOf(func));
  if (found == map.end()) {
    engine::Log::Warning(FormatName(missing, objectName));
    return false;
  }
  // The list is searched for the pointer the map holds, so this has to come before the map entry
  // is erased.
  if (auto at = std::find(list.begin(), list.end(), found->second); at != list.end()) list.erase(at);
  map.erase(found);
  return true;
}

}  // namespace Holmfast
