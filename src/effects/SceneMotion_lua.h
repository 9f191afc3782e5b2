#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterSceneMotion(engine::ClassRegistry& registry);
}
