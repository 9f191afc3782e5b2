#pragma once
// Describes UICamera and its pointer (UICamera.Touch) to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUICamera(engine::ClassRegistry& registry);

}  // namespace uikit
