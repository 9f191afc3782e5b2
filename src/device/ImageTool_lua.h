#pragma once
// Describes ImageTool to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterImageTool(engine::ClassRegistry& registry);

}  // namespace Holmfast
