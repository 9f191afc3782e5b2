#pragma once
// Describes AppConst to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterAppConst(engine::ClassRegistry& registry);

}  // namespace Holmfast
