#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterAnimationHooks(engine::ClassRegistry& registry);
}
