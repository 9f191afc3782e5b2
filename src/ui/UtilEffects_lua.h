#pragma once
// Describes Util's effect, material and panel operations to the class registry.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilEffects(engine::ClassRegistry& registry);

}  // namespace Holmfast
