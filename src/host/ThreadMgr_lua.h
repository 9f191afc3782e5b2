#pragma once
// Describes ThreadMgr to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterThreadMgr(engine::ClassRegistry& registry);

}  // namespace Holmfast
