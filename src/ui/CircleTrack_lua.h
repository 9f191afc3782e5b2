#pragma once
// Describes CircleTrack to the class registry; a curve is given as its keys,
// [time, value] or [time, value, inTangent, outTangent].
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterCircleTrack(engine::ClassRegistry& registry);

}  // namespace Holmfast
