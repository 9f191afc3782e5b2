#pragma once
// Describes the toolkit's widgets (UIWidget, UISprite, UITexture) to the class
// registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry);

}  // namespace uikit
