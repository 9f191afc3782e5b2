#pragma once
// The classes of src/uikit/controls that scripts and content see: one entry
// that describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterControlsClasses(engine::ClassRegistry& registry);

}  // namespace uikit
