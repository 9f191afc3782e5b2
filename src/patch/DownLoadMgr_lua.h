#pragma once
// Describes DownLoadMgr to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterDownLoadMgr(engine::ClassRegistry& registry);

}  // namespace Holmfast
