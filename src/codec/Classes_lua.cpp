// Runs the descriptions of src/codec's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "codec/Classes.h"

namespace Holmfast {

void RegisterChlxor(engine::ClassRegistry& registry);

void RegisterCodecClasses(engine::ClassRegistry& registry) {
  RegisterChlxor(registry);
}

}  // namespace Holmfast
