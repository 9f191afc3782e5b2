#pragma once
// Describes BindRenderQueueToWidget to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterBindRenderQueueToWidget(engine::ClassRegistry& registry);

}  // namespace Holmfast
