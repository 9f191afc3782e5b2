#pragma once
// Describes drag and drop (UIDragDropItem, UIDragDropRoot, UIDragDropContainer) to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIDragDropItem(engine::ClassRegistry& registry);

}  // namespace uikit
