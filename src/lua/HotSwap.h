#pragma once
// Changed scripts swapped into a running state, so that the game stays
// where it was. A script that was required is run again and what it returns
// is merged into the table that was returned before: that table, and every
// table in it that the new one has too, keeps its identity (whoever holds it
// sees the new functions and values); keys only the old one has stay. A
// script run for its globals (game.lua) is run with its global assignments
// caught and merged the same way into the globals as they are. The new
// functions close over the old script's state: each upvalue of a new
// function is joined to the old functions' upvalue of that name, unless that
// holds a function (a local helper, which comes new with its script); so a
// script's locals keep the values the game gave them. A script whose top
// level fails changes nothing and says why; one that was neither required
// nor run is left to be loaded when it is.
#include <string>
#include <vector>

namespace lua {

class State;

struct ChangedScript {
  std::string path;    // relative to the source tree: "ui/shop/item.lua"
  std::string source;  // its new text
};

struct SwapOutcome {
  std::vector<std::string> swapped;  // the module names (require's), or a global script's path without ".lua"
  std::vector<std::string> errors;   // one line each: the script and why it stays as it was
};

SwapOutcome HotSwap(State& state, const std::vector<ChangedScript>& scripts);

}  // namespace lua
