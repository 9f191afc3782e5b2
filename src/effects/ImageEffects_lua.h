#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterImageEffects(engine::ClassRegistry& registry);
}
