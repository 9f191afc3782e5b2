// Describes Renderer and MeshRenderer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Renderer.h"

namespace engine {

void RegisterRenderer(ClassRegistry& registry) {
  auto& r = registry.Class<Renderer, Component>("Renderer", "Engine");
  // Reading material(s) makes the renderer's own copies; writing assigns shared ones.
  r.Property("material", &Renderer::material, &Renderer::SetSharedMaterial);
  r.Property("materials", &Renderer::materials, &Renderer::SetSharedMaterials);
  r.Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial);
  r.Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials);
  r.Field("sortingLayerName", &Renderer::sortingLayerName);
  r.Field("sortingOrder", &Renderer::sortingOrder);

  registry.Class<MeshRenderer, Renderer>("MeshRenderer", "Engine");
}

}  // namespace engine
