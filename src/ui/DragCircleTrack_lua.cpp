// Describes DragCircleTrack to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/CircleTrack.h"  // the target's class, for its handles
#include "ui/DragCircleTrack.h"

namespace Holmfast {

void RegisterDragCircleTrack(engine::ClassRegistry& registry) {
  auto& drag = registry.Class<DragCircleTrack, engine::Component>("DragCircleTrack");
  drag.Field("target", &DragCircleTrack::target);
}

}  // namespace Holmfast
