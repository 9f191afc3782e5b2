// Describes Texture to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterTexture(ClassRegistry& registry) {
  // What materials sample: images and render textures alike.
  auto& base = registry.Class<Texture>("Texture", "Engine");
  base.Property("width", &Texture::width);
  base.Property("height", &Texture::height);
}

}  // namespace engine
