#pragma once
// The classes of src/effects that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterEffectsClasses(engine::ClassRegistry& registry);

}  // namespace Holmfast
