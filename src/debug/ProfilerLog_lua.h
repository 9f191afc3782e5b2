#pragma once
// Describes ProfilerLog to the class registry, for scripts and content.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterProfilerLog(engine::ClassRegistry& registry);

}  // namespace Holmfast
