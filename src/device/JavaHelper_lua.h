#pragma once
// Describes JavaHelper to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterJavaHelper(engine::ClassRegistry& registry);

}  // namespace Holmfast
