#pragma once
// Describes the fonts (UIFont) to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterFont(engine::ClassRegistry& registry);

}  // namespace uikit
