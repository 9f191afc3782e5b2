#pragma once
// Describes NetworkManager to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterNetworkManager(engine::ClassRegistry& registry);

}  // namespace Holmfast
