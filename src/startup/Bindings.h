#pragma once
// The host classes scripts can see, described once in the class registry.
// Each class's registration lives beside it (GameManager_lua.cpp); the
// start-up runs them all, once, before the script host makes its state.

namespace Holmfast {

void RegisterHostClasses();

}  // namespace Holmfast
