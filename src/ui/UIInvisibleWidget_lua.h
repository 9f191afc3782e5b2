#pragma once
// Describes UIInvisibleWidget to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUIInvisibleWidget(engine::ClassRegistry& registry);

}  // namespace Holmfast
