#pragma once
// Describes UIEventListener to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIEventListener(engine::ClassRegistry& registry);

}  // namespace uikit
