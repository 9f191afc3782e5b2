#pragma once
// Describes the widget base (UIWidget) and UILabel to the class registry,
// for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry);

}  // namespace uikit
