// Describes UIMoveSelectBox to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "ui/UIMoveSelectBox.h"

namespace Holmfast {

// Scripts have two ways to switch: writing `open` slides the thumb and does nothing if the value
// is unchanged, while SetOpen also takes the moving flag, so SetOpen(true, false) jumps.
void RegisterUIMoveSelectBox(engine::ClassRegistry& registry) {
  auto& box = registry.Class<UIMoveSelectBox, engine::Component>("UIMoveSelectBox");
  box.Field("openObj", &UIMoveSelectBox::openObj);
  box.Field("closeObj", &UIMoveSelectBox::closeObj);
  box.Field("thumb", &UIMoveSelectBox::thumb);
  box.Field("defaultOpen", &UIMoveSelectBox::defaultOpen);
  box.Property("open", [](const UIMoveSelectBox& b) { return b.m_open; }, &UIMoveSelectBox::SetOpenSliding);
  box.Method("SetOpen", &UIMoveSelectBox::SetOpen);
}

}  // namespace Holmfast
