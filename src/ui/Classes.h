#pragma once
// The classes of src/ui that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUiClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
