#pragma once
// Describes ProfilerLog and DrawFps to the class registry, for scripts.
namespace engine {
class ClassRegistry;
}

namespace Holmfast {

void RegisterProfilerLog(engine::ClassRegistry& registry);

}  // namespace Holmfast
