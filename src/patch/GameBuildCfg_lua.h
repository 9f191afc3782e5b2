#pragma once
// Describes GameBuildCfg to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterGameBuildCfg(engine::ClassRegistry& registry);

}  // namespace Holmfast
