// Describes ImageEffectBase to the class registry, for scripts and content.
#include "effects/ImageEffectBase.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterImageEffectBase(engine::ClassRegistry& registry) {
  auto& base = registry.Class<ImageEffectBase, engine::Component>("ImageEffectBase", "Holmfast");
  base.Field("shader", &ImageEffectBase::shader);
  base.Property("material", [](ImageEffectBase& e) { return e.material(); });
  base.Property("rDestTex", &ImageEffectBase::rDestTex);
}

}  // namespace Holmfast
