// Describes SkinnedMeshRenderer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

void RegisterSkinnedMeshRenderer(ClassRegistry& registry) {
  auto& s = registry.Class<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer", "Engine");
  s.Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones);
  s.Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone);
}

}  // namespace engine
