#pragma once
// Describes MyUIDragDropItem to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterMyUIDragDropItem(engine::ClassRegistry& registry);

}  // namespace Holmfast
