#pragma once
// Describes UIRoot to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIRoot(engine::ClassRegistry& registry);

}  // namespace uikit
