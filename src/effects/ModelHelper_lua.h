#pragma once
// Describes ModelHelper to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}  // namespace engine

namespace Holmfast {

void RegisterModelHelper(engine::ClassRegistry& registry);

}  // namespace Holmfast
