// Describes ScreenShotManager to the class registry, for scripts and content.
#include "device/ScreenShotManager.h"
#include "engine/core/Math.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

void RegisterScreenShotManager(engine::ClassRegistry& registry) {
  auto& m = registry.Class<ScreenShotManager, engine::Component>("ScreenShotManager", "Holmfast");
  m.StaticProperty("mgr", [] { return ScreenShotManager::mgr().get(); });
  m.Static("OnUserScreenShot", &ScreenShotManager::OnUserScreenShot);
  m.Static("LoadScreenShotImage", &ScreenShotManager::LoadScreenShotImage);
  m.Static("RemoveScreenShotImage", &ScreenShotManager::RemoveScreenShotImage);
  m.Static("ScreenShotFullScreen", &ScreenShotManager::ScreenShotFullScreen);
  // Scripts have no two-float vector: the rectangle comes as Vector3s whose z is ignored.
  m.Static("ScreenShotFullScreen_Size", [](ScreenShotManager::CaptureCallback func, std::int32_t frameCount,
                                           engine::Vector3 startPos, engine::Vector3 size) {
    return ScreenShotManager::ScreenShotFullScreen_Size(std::move(func), frameCount, {startPos.x, startPos.y},
                                                        {size.x, size.y});
  });
  m.Static("RemoveScreenShotFullScreen", &ScreenShotManager::RemoveScreenShotFullScreen);
  m.Static("SaveAsPng", &ScreenShotManager::SaveAsPng);
}

}  // namespace Holmfast
