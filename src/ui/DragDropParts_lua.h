#pragma once
// Describes MyUIDragDropItem, CustomUIGrid and UIMoveSelectBox to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDragDropParts(engine::ClassRegistry& registry);

}  // namespace Holmfast
