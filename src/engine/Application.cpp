/*
 * Holds application and screen settings in memory for the whole process. The setters store values
 * and the getters hand them back; nothing here reaches a real window or device. Two function-local
 * statics, one for each class, hold the state.
 */
#include "engine/Application.h"

namespace engine {
namespace {

struct AppState {
  int platform = RuntimePlatform::WindowsPlayer;
  // Empty until SetFolders is called.
  std::string dataPath, persistentDataPath, streamingAssetsPath;
  int targetFrameRate = -1;
};

struct ScreenState {
  int sleepTimeout = SleepTimeout::SystemSetting;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  bool portrait = true, portraitUpsideDown = true, landscapeLeft = true, landscapeRight = true;
  // `display` is the screen itself, while `width` and `height` are the current resolution, which
  // may differ from it.
  Resolution display{1280, 720};
  int width = 1280, height = 720;
  bool fullScreen = true;
};

// Built on first use, so it is ready even when called during the initialization of other statics.
AppState& App() {
  static AppState state;
  return state;
}
ScreenState& Scr() {
  static ScreenState state;
  return state;
}

}  // namespace

int Application::platform() { return App().platform; }
void Application::SetPlatform(int platform) { App().platform = platform; }
// Follows the stored platform, so SetPlatform changes the answer at once.
bool Application::isMobilePlatform() {
  return App().platform == RuntimePlatform::IPhonePlayer || App().platform == RuntimePlatform::Android;
}
// The folder getters return references to the stored strings; a caller that needs the old value
// after SetFolders has to copy it.
const std::string& Application::dataPath() { return App().dataPath; }
const std::string& Application::persistentDataPath() { return App().persistentDataPath; }
const std::string& Application::streamingAssetsPath() { return App().streamingAssetsPath; }
void Application::SetFolders(std::string dataPath, std::string persistentDataPath, std::string streamingAssetsPath) {
  App().dataPath = std::move(dataPath);
  App().persistentDataPath = std::move(persistentDataPath);
  App().streamingAssetsPath = std::move(streamingAssetsPath);
}
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }

int Screen::sleepTimeout() { return Scr().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { Scr().sleepTimeout = timeout; }
ScreenOrientation Screen::orientation() { return Scr().orientation; }
void Screen::SetOrientation(ScreenOrientation orientation) { Scr().orientation = orientation; }
bool Screen::autorotateToPortrait() { return Scr().portrait; }
bool Screen::autorotateToPortraitUpsideDown() { return Scr().portraitUpsideDown; }
bool Screen::autorotateToLandscapeLeft() { return Scr().landscapeLeft; }
bool Screen::autorotateToLandscapeRight() { return Scr().landscapeRight; }
void Screen::SetAutorotate(bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight) {
  auto& s = Scr();
  s.portrait = portrait;
  s.portraitUpsideDown = portraitUpsideDown;
  s.landscapeLeft = landscapeLeft;
  s.landscapeRight = landscapeRight;
}
Resolution Screen::currentResolution() { return Scr().display; }
// Also resets the current resolution to the full display, so a SetResolution meant to last has to
// come afterwards.
void Screen::SetDisplay(Resolution display) {
  Scr().display = display;
  Scr().width = display.width;
  Scr().height = display.height;
}
int Screen::width() { return Scr().width; }
int Screen::height() { return Scr().height; }
bool Screen::fullScreen() { return Scr().fullScreen; }
// Leaves `display` alone: after SetDisplay with 1920x1080 and then SetResolution(960, 540, false),
// currentResolution still gives 1920x1080 while width gives 960.
void Screen::SetResolution(int width, int height, bool fullScreen) {
  Scr().width = width;
  Scr().height = height;
  Scr().fullScreen = fullScreen;
}

}  // namespace engine
