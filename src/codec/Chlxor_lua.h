#pragma once
// Describes Chlxor to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterChlxor(engine::ClassRegistry& registry);

}  // namespace Holmfast
