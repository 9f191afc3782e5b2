#pragma once
// Describes the layout classes (UIGrid, UITable, UIScrollView,
// UIDragScrollView) and drag and drop (UIDragDropItem, UIDragDropRoot,
// UIDragDropContainer) to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIGrid(engine::ClassRegistry& registry);

}  // namespace uikit
