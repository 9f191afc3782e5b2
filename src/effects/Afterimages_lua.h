#pragma once
#include "engine/ClassRegistry.h"

namespace Holmfast {
void RegisterAfterimages(engine::ClassRegistry& registry);
}
