#pragma once
// Describes UIPanel to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIPanel(engine::ClassRegistry& registry);

}  // namespace uikit
