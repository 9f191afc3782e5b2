#pragma once
// The classes of src/uikit/input that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterInputClasses(engine::ClassRegistry& registry);

}  // namespace uikit
