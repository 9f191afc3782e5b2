#pragma once
// The classes of src/startup that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterStartupClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
