// Describes QUON_US_SDK to the class registry, for scripts.
#include "device/QUON_US_SDK.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterQUON_US_SDK(engine::ClassRegistry& registry) {
  auto& c = registry.Class<QUON_US_SDK, engine::Component>("QUON_US_SDK", "Holmfast");
  c.Static("QuonLogin", &QUON_US_SDK::QuonLogin);
  c.Static("QuonAutoLogin", &QUON_US_SDK::QuonAutoLogin);
  c.Static("ShowUserCenter", &QUON_US_SDK::ShowUserCenter);
  c.Static("SetCRLoginOpen", &QUON_US_SDK::SetCRLoginOpen);
}

}  // namespace Holmfast
