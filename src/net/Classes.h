#pragma once
// The classes of src/net that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterNetClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
