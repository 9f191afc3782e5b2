#pragma once
// Describes CustomUIGrid to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterCustomUIGrid(engine::ClassRegistry& registry);

}  // namespace Holmfast
