#pragma once
// Describes UITable to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUITable(engine::ClassRegistry& registry);

}  // namespace uikit
