/*
 * Registers SkinnedMeshRenderer under Renderer, with both bone properties readable and writable.
 */
#include "engine/SkinnedMeshRenderer_lua.h"

#include "engine/ClassRegistry.h"
#include "engine/SkinnedMeshRenderer.h"

namespace engine {

void RegisterSkinnedMeshRenderer(ClassRegistry& registry) {
  auto& s = registry.Class<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer", "Engine");
  // The getter builds a new vector on each read; bones change only through SetBones.
  s.Property("bones", &SkinnedMeshRenderer::bones, &SkinnedMeshRenderer::SetBones);
  s.Property("rootBone", &SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::SetRootBone);
}

}  // namespace engine
