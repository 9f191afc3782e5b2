#pragma once
// Describes VideoPlay to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}  // namespace engine

namespace Holmfast {

void RegisterVideoPlay(engine::ClassRegistry& registry);

}  // namespace Holmfast
