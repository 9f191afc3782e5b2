#pragma once
// The classes of src/script that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterScriptClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
