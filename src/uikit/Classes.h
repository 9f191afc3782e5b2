#pragma once
// The classes of src/uikit that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace uikit {

void RegisterUikitClasses(engine::ClassRegistry& registry);

}  // namespace uikit
