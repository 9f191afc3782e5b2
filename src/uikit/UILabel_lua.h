#pragma once
// Describes UILabel to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUILabel(engine::ClassRegistry& registry);

}  // namespace uikit
