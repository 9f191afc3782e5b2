// Runs the descriptions of src/uikit/text's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/text/Classes.h"

namespace uikit {

void RegisterFont(engine::ClassRegistry& registry);
void RegisterUILabel(engine::ClassRegistry& registry);

void RegisterTextClasses(engine::ClassRegistry& registry) {
  RegisterFont(registry);
  RegisterUILabel(registry);
}

}  // namespace uikit
