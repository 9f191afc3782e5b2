#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterSceneMarkers(engine::ClassRegistry& registry);
}
