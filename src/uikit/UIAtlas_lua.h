#pragma once
// Describes UIAtlas to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIAtlas(engine::ClassRegistry& registry);

}  // namespace uikit
