// Describes ThreadMgr to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/ThreadMgr.h"

namespace Holmfast {

void RegisterThreadMgr(engine::ClassRegistry& registry) {
  // Scripts hand work to a later frame; running script functions on worker
  // threads (RunAsync) would touch the Lua state off the main thread, so it
  // stays a host-only operation.
  auto& c = registry.Class<ThreadMgr>("ThreadMgr", "Holmfast");
  c.Static("QueueMainThread", [](std::function<void()> action, float time) {
    ThreadMgr::QueueMainThread(std::move(action), time);
  });
  c.StaticProperty("maxThreads", [] { return ThreadMgr::maxThreads; });
  c.StaticProperty("numThreads", &ThreadMgr::numThreads);
}

}  // namespace Holmfast
