// Describes Application and Screen to the class registry, for scripts and content.
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {

// SetPlatform, SetFolders, SetDisplay, OnWindowResized and the size listeners get no entry here;
// they remain calls for C++ code.
void RegisterApplication(ClassRegistry& registry) {
  auto& a = registry.Class<Application>("Application", "Engine");
  a.StaticProperty("platform", &Application::platform);
  a.StaticProperty("isMobilePlatform", &Application::isMobilePlatform);
  // The lambda's deduced return type drops the reference, so the registry is handed a copy of the
  // string. Binding &Application::dataPath directly would give it a reference into the client's
  // state.
  a.StaticProperty("dataPath", [] { return Application::dataPath(); });
  a.StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); });
  a.StaticProperty("streamingAssetsPath", [] { return Application::streamingAssetsPath(); });
  a.StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate);
  // Ends the frame loop after the current frame, with the quit event, as the close button does.
  a.Static("Quit", [] { Engine::Current().Quit(); });

  auto& r = registry.Class<Resolution>("Resolution", "Engine");
  r.Field("width", &Resolution::width);
  r.Field("height", &Resolution::height);

  // The numbers start at 1 and must match the enumerators in Application.h.
  registry.Enum<ScreenOrientation>("ScreenOrientation", "Engine",
                                   {{"Portrait", 1}, {"PortraitUpsideDown", 2}, {"LandscapeLeft", 3},
                                    {"LandscapeRight", 4}, {"AutoRotation", 5}});

  auto& s = registry.Class<Screen>("Screen", "Engine");
  s.StaticProperty("width", &Screen::width);
  s.StaticProperty("height", &Screen::height);
  // Assigning fullScreen goes through SetResolution with the present size. Resize then finds
  // nothing to change and returns, so only the flag is stored.
  s.StaticProperty("fullScreen", &Screen::fullScreen,
                   [](bool full) { Screen::SetResolution(Screen::width(), Screen::height(), full); });
  s.StaticProperty("currentResolution", &Screen::currentResolution);
  s.Static("SetResolution", &Screen::SetResolution);
  s.StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
  s.StaticProperty("orientation", &Screen::orientation, &Screen::SetOrientation);
  // The four autorotate flags have a getter alone, as Screen sets them together through
  // SetAutorotate, which is not registered here.
  s.StaticProperty("autorotateToPortrait", &Screen::autorotateToPortrait);
  s.StaticProperty("autorotateToPortraitUpsideDown", &Screen::autorotateToPortraitUpsideDown);
  s.StaticProperty("autorotateToLandscapeLeft", &Screen::autorotateToLandscapeLeft);
  s.StaticProperty("autorotateToLandscapeRight", &Screen::autorotateToLandscapeRight);
}

}  // namespace engine
