#pragma once
// The classes of src/res that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterResClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
