// Describes Shadows and GhostItem to the class registry, for scripts and content.
#include "effects/Afterimages.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterAfterimages(engine::ClassRegistry& registry) {
  auto& ghost = registry.Class<GhostItem, engine::Component>("GhostItem", "Holmfast");
  // LeaveGhost sets duration, deleteTime and meshRenderer right after adding the component,
  // replacing any earlier values.
  ghost.Field("duration", &GhostItem::duration);
  ghost.Field("deleteTime", &GhostItem::deleteTime);
  ghost.Field("meshRenderer", &GhostItem::meshRenderer);
  ghost.Field("tempTime", &GhostItem::tempTime);

  auto& shadows = registry.Class<Shadows, engine::Component>("Shadows", "Holmfast");
  // Update and LeaveGhost read these settings for each new ghost, so a change does not touch
  // ghosts already fading.
  shadows.Field("lifeTime", &Shadows::lifeTime);
  shadows.Field("creatTime", &Shadows::creatTime);
  shadows.Field("color", &Shadows::color);
  // Start looks the shader up itself, so a value set before it is replaced.
  shadows.Field("ghostShader", &Shadows::ghostShader);
  shadows.Field("lastTime", &Shadows::lastTime);
  shadows.Field("lastPos", &Shadows::lastPos);
}

}  // namespace Holmfast
