// Describes TouchLoading to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/TouchLoading.h"

namespace Holmfast {

// Scripts reach the current indicator through the static Instance and call Set on it. The timer
// and the current sprite index are not registered, so the animation's running state stays
// internal.
void RegisterTouchLoading(engine::ClassRegistry& registry) {
  auto& c = registry.Class<TouchLoading, engine::Component>("TouchLoading", "Holmfast");
  c.StaticField("Instance", &TouchLoading::Instance);
  c.Method("Set", &TouchLoading::Set);
  c.Field("m_text", &TouchLoading::m_text);
  c.Field("m_progress", &TouchLoading::m_progress);
  c.Field("m_icon", &TouchLoading::m_icon);
  c.Field("m_progress_text", &TouchLoading::m_progress_text);
  c.Field("m_iconStep", &TouchLoading::m_iconStep);
  // A script raising this needs an atlas with as many "run" sprites.
  c.Field("m_iconCount", &TouchLoading::m_iconCount);
}

}  // namespace Holmfast
