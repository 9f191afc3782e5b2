#pragma once
// The host classes scripts can see, described once in the class registry.
// Each class's registration lives beside it (GameManager_lua.cpp) and each
// folder has one entry that runs its own (startup/Classes.h); the start-up
// runs the entries, once, before the script host makes its state.

namespace Holmfast {

void RegisterHostClasses();

}  // namespace Holmfast
