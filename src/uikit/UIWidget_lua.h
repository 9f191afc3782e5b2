#pragma once
// Describes the widget base (UIWidget) to the class registry, for scripts and
// content; each widget class has its own registration beside it.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry);

}  // namespace uikit
