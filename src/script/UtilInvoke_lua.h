#pragma once
// Describes UtilInvoke to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilInvoke(engine::ClassRegistry& registry);

}  // namespace Holmfast
