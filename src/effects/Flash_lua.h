#pragma once
// Describes Flash to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterFlash(engine::ClassRegistry& registry);

}  // namespace Holmfast
