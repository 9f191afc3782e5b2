#pragma once
// Describes VideoPlayer to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}  // namespace engine

namespace engine {

void RegisterVideoPlayer(engine::ClassRegistry& registry);

}  // namespace engine
