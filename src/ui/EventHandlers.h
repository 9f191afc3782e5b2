#pragma once
// The lists of script functions widgets run on clicks and presses. A
// registration is an entry (the function and the extra arguments given
// with it); a map keyed by the function's identity keeps a function from
// being registered twice. Running a list survives handlers that remove
// themselves or others while it runs.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/reflect/Callable.h"
#include "engine/reflect/Variant.h"

namespace Holmfast {

struct EventHandler {
  engine::CallablePtr func;
  std::vector<engine::Variant> args;

  // Calls the function with exactly the extra arguments; results are
  // dropped, an error (a script's included) is logged.
  void Run() const;
};

using EventHandlerPtr = std::shared_ptr<EventHandler>;
using EventHandlerList = std::vector<EventHandlerPtr>;

// The identity of a function reference: the same reference, the same key.
using FunctionKey = std::int32_t;
FunctionKey KeyOf(const engine::Callable* func);
using EventHandlerMap = std::unordered_map<FunctionKey, EventHandlerPtr>;

// Walks the list by index, running each entry; an entry's error is logged
// and the walk goes on. When the entry at the index has changed after a
// call (a handler removed itself or an earlier one), that entry runs next.
void Execute(const EventHandlerList& list);

// Registers in `map` and appends to `list`; false (and `duplicate` logged
// with the object's name) when the function already has an entry.
bool AddHandler(EventHandlerList& list, EventHandlerMap& map, engine::CallablePtr func,
                std::vector<engine::Variant> args, const char* duplicate, const std::string& objectName);
// Takes the function's entry out of `list` and its key out of `map`; false
// (and `missing` logged) when the map has no such key.
bool RemoveHandler(EventHandlerList& list, EventHandlerMap& map, const engine::Callable* func, const char* missing,
                   const std::string& objectName);

// The message with "{0}" replaced by the name.
std::string FormatName(const char* message, const std::string& name);

}  // namespace Holmfast
