#pragma once
// Describes VersionCfg to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterVersionCfg(engine::ClassRegistry& registry);

}  // namespace Holmfast
