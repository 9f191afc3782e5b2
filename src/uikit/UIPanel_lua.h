#pragma once
// Describes UIRoot, UIPanel and UIDrawCall to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIPanel(engine::ClassRegistry& registry);

}  // namespace uikit
