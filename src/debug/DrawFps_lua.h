#pragma once
// Describes DrawFps to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDrawFps(engine::ClassRegistry& registry);

}  // namespace Holmfast
