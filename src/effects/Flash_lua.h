#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterFlash(engine::ClassRegistry& registry);
}
