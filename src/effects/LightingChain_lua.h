#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterLightingChain(engine::ClassRegistry& registry);
}
