#pragma once
// Describes Model to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}  // namespace engine

namespace engine {

void RegisterModel(engine::ClassRegistry& registry);

}  // namespace engine
