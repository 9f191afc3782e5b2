#pragma once
// Describes UIInvisibleWidget and BindRenderQueueToWidget to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUIInvisibleWidget(engine::ClassRegistry& registry);

}  // namespace Holmfast
