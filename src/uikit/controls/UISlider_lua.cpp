// Describes UISlider to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UISlider.h"

namespace uikit {

void RegisterUISlider(engine::ClassRegistry& registry) { registry.Class<UISlider, UIProgressBar>("UISlider"); }

}  // namespace uikit
