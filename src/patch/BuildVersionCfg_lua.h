#pragma once
// Describes BuildVersionCfg to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterBuildVersionCfg(engine::ClassRegistry& registry);

}  // namespace Holmfast
