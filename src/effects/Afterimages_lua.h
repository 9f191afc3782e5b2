#pragma once
// Describes Shadows and GhostItem to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterAfterimages(engine::ClassRegistry& registry);

}  // namespace Holmfast
