#pragma once
// Describes the shader and colour types of UISprite, UITexture and UILabel,
// the widgets' corner colours, and Util's colour operations to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilColors(engine::ClassRegistry& registry);

}  // namespace Holmfast
