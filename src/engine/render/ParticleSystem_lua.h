#pragma once
// Describes ParticleSystem to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;

void RegisterParticleSystem(ClassRegistry& registry);

}  // namespace engine
