// The resource operations of the script class Util.
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/ClassRegistry.h"
#include "host/UtilPlatform.h"
#include "res/ResLoaderCoroutine.h"

namespace Holmfast {

void RegisterUtilRes(engine::ClassRegistry& registry) {
  auto& c = registry.Class<UtilClass>("Util", "Holmfast");
  // The object template stored under `name` in the built-in resources; nil
  // when there is none or it is no object template.
  c.Static("LoadPrefab", [](const std::string& name) {
    return std::dynamic_pointer_cast<engine::GameObject>(engine::Resources::Load(name));
  });
  c.Static("PrintResMgrUsingState", [] {
    if (auto* loader = ResMgr::ResLoaderCoroutine::Existing()) loader->PrintUsingState();
  });
}

}  // namespace Holmfast
