#pragma once
// Describes TouchLoading to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterTouchLoading(engine::ClassRegistry& registry);

}  // namespace Holmfast
