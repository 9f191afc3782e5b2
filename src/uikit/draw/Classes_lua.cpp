// Runs the descriptions of src/uikit/draw's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/draw/Classes.h"

namespace uikit {

void RegisterDrawCanvas(engine::ClassRegistry& registry);

void RegisterDrawClasses(engine::ClassRegistry& registry) { RegisterDrawCanvas(registry); }

}  // namespace uikit
