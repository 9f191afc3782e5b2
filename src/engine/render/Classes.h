#pragma once
// The classes of src/engine/render that scripts and content see: one entry that
// describes them all to the class registry.
namespace engine {
class ClassRegistry;

void RegisterRenderClasses(ClassRegistry& registry);

}  // namespace engine
