// Describes UICollider to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/input/UICollider.h"

namespace uikit {

void RegisterUICollider(engine::ClassRegistry& registry) {
  auto& collider = registry.Class<UICollider, engine::Component>("UICollider");
  collider.Field("center", &UICollider::center);
  collider.Field("size", &UICollider::size);
}

}  // namespace uikit
