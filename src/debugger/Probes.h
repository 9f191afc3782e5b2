#pragma once
// Breakpoints without hooks: the functions of a script are compiled again
// from its text, one by one (the script's top level is not run again), with a
// call of a probe at the start of each breakpoint line, their upvalues joined
// to the running closures' so that they share the script's state, and every
// reference to a running closure in the state (tables, upvalues, locals of
// every thread, environments, metatables) replaced by its twin. The JIT goes
// on compiling everything: only a probe costs, where it is.
//
// A twin is used only when its bytecode is the old function's with the
// probe's three instructions before each breakpoint line, and the line is
// entered nowhere else (no jump into it), so that a probe fires exactly when
// a line hook would. Otherwise nothing changes and the reason is given: the
// caller then keeps the hook for that script.
#include <lua.hpp>

#include <set>
#include <string>
#include <vector>

namespace debugger {

// The chunk names ("@ui/login.lua") of every closure reachable in L's state.
std::vector<std::string> ChunksInState(lua_State* L);

// Replaces the closures of `chunk` by twins compiled from `source` with a
// call `probe(line)` before each of `lines` (none: the plain functions, which
// takes probes away). `placed` are the lines the closures have probes at now.
// `probe` is the stack index of the function to call. Run where no script
// runs (the main state, between frames). Empty on success, else why nothing
// changed.
std::string PlaceProbes(lua_State* L, const std::string& chunk, const std::string& source,
                        const std::set<int>& lines, const std::set<int>& placed, int probe);

}  // namespace debugger
