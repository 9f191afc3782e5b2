#pragma once
// Describes UIGrid to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIGrid(engine::ClassRegistry& registry);

}  // namespace uikit
