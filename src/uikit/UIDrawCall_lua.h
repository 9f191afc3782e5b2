#pragma once
// Describes UIDrawCall to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUIDrawCall(engine::ClassRegistry& registry);

}  // namespace uikit
