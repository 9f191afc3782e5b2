// Describes UtilInvoke to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "script/UtilInvoke.h"

namespace Holmfast {

void RegisterUtilInvoke(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  c.Static("InvokeFunc", &Util::InvokeFunc);
  c.Static("CancelInvokeFunc", &Util::CancelInvokeFunc);
  c.Static("CancelAllInvokeFunc", &Util::CancelAllInvokeFunc);
  c.Static("UpdateInvokeFunc", &Util::UpdateInvokeFunc);
  c.Doc("InvokeFunc", "Calls schedule.InvokeCallBack(id, last) every `milliseconds`, `count` times (scaled time or real).");
  c.Doc("CancelInvokeFunc", "Cancels the timer `id`.");
}

}  // namespace Holmfast
