// Describes FormationEditor and PreviewStroyLine to the class registry, for scripts and content.
#include "effects/SceneMarkers.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterSceneMarkers(engine::ClassRegistry& registry) {
  registry.Class<FormationEditor, engine::Component>("FormationEditor", "Holmfast")
      .Field("scene_id", &FormationEditor::scene_id);
  // The registered name keeps the type's exact spelling, which lookups by name must match.
  auto& story = registry.Class<PreviewStroyLine, engine::Component>("PreviewStroyLine", "Holmfast");
  story.Field("scene_id", &PreviewStroyLine::scene_id);
  story.Field("story_line_id", &PreviewStroyLine::story_line_id);
}

}  // namespace Holmfast
