#pragma once
// Describes BuglyUtil to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterBuglyUtil(engine::ClassRegistry& registry);

}  // namespace Holmfast
