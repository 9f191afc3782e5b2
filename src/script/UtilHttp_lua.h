#pragma once
// Describes UtilHttp to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterUtilHttp(engine::ClassRegistry& registry);

}  // namespace Holmfast
