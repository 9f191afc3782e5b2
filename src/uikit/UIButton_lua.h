#pragma once
// Describes UIButton to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIButton(engine::ClassRegistry& registry);

}  // namespace uikit
