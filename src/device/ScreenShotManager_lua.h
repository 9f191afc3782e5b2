#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterScreenShotManager(engine::ClassRegistry& registry);
}
