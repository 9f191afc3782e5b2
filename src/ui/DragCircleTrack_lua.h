#pragma once
// Describes DragCircleTrack to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDragCircleTrack(engine::ClassRegistry& registry);

}  // namespace Holmfast
