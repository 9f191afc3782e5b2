#pragma once
// The classes of src/host that scripts and content see: one entry that
// describes them all to the class registry.
// Named apart from RegisterHostClasses (startup/Bindings.h), which runs
// every folder's entry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterHostFolderClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
