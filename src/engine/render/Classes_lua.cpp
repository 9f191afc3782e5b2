// Runs the descriptions of src/engine/render's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "engine/render/Classes.h"

namespace engine {

void RegisterTexture(ClassRegistry& registry);
void RegisterTexture2D(ClassRegistry& registry);
void RegisterShader(ClassRegistry& registry);
void RegisterMaterial(ClassRegistry& registry);
void RegisterRenderTexture(ClassRegistry& registry);
void RegisterCamera(ClassRegistry& registry);
void RegisterRenderer(ClassRegistry& registry);
void RegisterSkinnedMeshRenderer(ClassRegistry& registry);
void RegisterLineRenderer(ClassRegistry& registry);
void RegisterTrailRenderer(ClassRegistry& registry);
void RegisterParticleSystem(ClassRegistry& registry);

void RegisterRenderClasses(ClassRegistry& registry) {
  RegisterTexture(registry);
  RegisterTexture2D(registry);
  RegisterShader(registry);
  RegisterMaterial(registry);
  RegisterRenderTexture(registry);
  RegisterCamera(registry);
  RegisterRenderer(registry);
  RegisterSkinnedMeshRenderer(registry);
  RegisterLineRenderer(registry);
  RegisterTrailRenderer(registry);
  RegisterParticleSystem(registry);
}

}  // namespace engine
