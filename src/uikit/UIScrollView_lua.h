#pragma once
// Describes UIScrollView and UIDragScrollView to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIScrollView(engine::ClassRegistry& registry);

}  // namespace uikit
