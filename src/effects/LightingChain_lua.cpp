// Describes LightingChain to the class registry, for scripts and content.
#include "effects/LightingChain.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

// The strings are the names under which scripts and content see the members. `start` and `end` are
// registered with their setters, so a write through the registry runs SetStart or SetEnd.
void RegisterLightingChain(engine::ClassRegistry& registry) {
  auto& chain = registry.Class<LightingChain, engine::Component>("LightingChain", "Holmfast");
  chain.Property("start", &LightingChain::start, &LightingChain::SetStart);
  chain.Property("end", &LightingChain::end, &LightingChain::SetEnd);
  chain.Field("detail", &LightingChain::detail);
  chain.Field("xzOffset", &LightingChain::xzOffset);
  chain.Field("_lineRender", &LightingChain::_lineRender);
  // Registered with a getter only, which returns a copy.
  chain.Property("_linePosList", [](const LightingChain& c) { return c._linePosList; });
}

}  // namespace Holmfast
