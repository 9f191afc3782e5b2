#pragma once
// The classes of src/engine/assets that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterAssetsClasses(ClassRegistry& registry);

}  // namespace engine
