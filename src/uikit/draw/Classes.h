#pragma once
// The classes of src/uikit/draw that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterDrawClasses(engine::ClassRegistry& registry);

}  // namespace uikit
