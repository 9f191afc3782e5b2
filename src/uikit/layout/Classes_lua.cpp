// Runs the descriptions of src/uikit/layout's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/layout/Classes.h"

namespace uikit {

void RegisterUIGrid(engine::ClassRegistry& registry);
void RegisterUITable(engine::ClassRegistry& registry);
void RegisterUIScrollView(engine::ClassRegistry& registry);
void RegisterUIDragDropItem(engine::ClassRegistry& registry);

void RegisterLayoutClasses(engine::ClassRegistry& registry) {
  RegisterUIGrid(registry);
  RegisterUITable(registry);
  RegisterUIScrollView(registry);
  RegisterUIDragDropItem(registry);
}

}  // namespace uikit
