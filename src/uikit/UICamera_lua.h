#pragma once
// Describes the UI's input classes (UICamera, UICollider, UIEventListener)
// and UIButton to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUICamera(engine::ClassRegistry& registry);

}  // namespace uikit
