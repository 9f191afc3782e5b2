#pragma once
// Describes SdkTools to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterSdkTools(engine::ClassRegistry& registry);

}  // namespace Holmfast
