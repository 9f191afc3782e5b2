#pragma once
// Describes FormationEditor and PreviewStroyLine to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterSceneMarkers(engine::ClassRegistry& registry);

}  // namespace Holmfast
