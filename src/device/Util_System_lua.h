#pragma once
// Describes Util_System to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtil_System(engine::ClassRegistry& registry);

}  // namespace Holmfast
