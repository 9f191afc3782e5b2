#pragma once
// Describes the script handlers of UISprite, UITexture, UILabel and
// UIButton, and Util.AddClick, to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterWidgetHandlers(engine::ClassRegistry& registry);

}  // namespace Holmfast
