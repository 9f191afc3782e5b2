#pragma once
// Describes UICollider to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUICollider(engine::ClassRegistry& registry);

}  // namespace uikit
