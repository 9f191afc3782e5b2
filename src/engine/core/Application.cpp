/*
 * Holds the platform facts and screen settings behind the static Application and Screen calls.
 * Each call reads or writes a struct kept by the current ClientContext, so clients in one process
 * have separate settings. Most setters only store a value; SetResolution and OnWindowResized meet
 * in Resize, which stores the new size and then tells the listeners.
 */
#include "engine/core/Application.h"

#include <map>

#include "engine/core/ClientContext.h"
#include "engine/core/Guard.h"

namespace engine {
namespace {

struct AppState {
  int platform = RuntimePlatform::WindowsPlayer;
  std::string dataPath, persistentDataPath, streamingAssetsPath;
  int targetFrameRate = -1;
};

struct ScreenState {
  int sleepTimeout = SleepTimeout::SystemSetting;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  bool portrait = true, portraitUpsideDown = true, landscapeLeft = true, landscapeRight = true;
  Resolution display{1280, 720};
  int width = 1280, height = 720;
  bool fullScreen = true;
  std::map<int, Screen::SizeListener> sizeListeners;
  int nextListenerId = 1;
};

// Get makes the struct with its defaults on first use, so the getters work before any setter has
// run.
AppState& App() { return ClientContext::Current().Get<AppState>(); }
ScreenState& Scr() { return ClientContext::Current().Get<ScreenState>(); }

}  // namespace

int Application::platform() { return App().platform; }
void Application::SetPlatform(int platform) { App().platform = platform; }
bool Application::isMobilePlatform() {
  return App().platform == RuntimePlatform::IPhonePlayer || App().platform == RuntimePlatform::Android;
}
// The reference points into the current client's state, so a later SetFolders changes what its
// holder reads.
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
// Sets the render size to the display's as well, directly and without calling the size listeners.
void Screen::SetDisplay(Resolution display) {
  Scr().display = display;
  Scr().width = display.width;
  Scr().height = display.height;
}
int Screen::width() { return Scr().width; }
int Screen::height() { return Scr().height; }
bool Screen::fullScreen() { return Scr().fullScreen; }
namespace {
void Resize(int width, int height) {
  auto& s = Scr();
  // An unchanged size ends here. This also stops the loop when a listener, such as a window
  // following the size, reports the same size back through OnWindowResized.
  if (width == s.width && height == s.height) return;
  // The size is stored before the listeners run, so one that reads Screen::width() gets the new
  // value.
  s.width = width;
  s.height = height;
  // A copy: a listener may add or remove listeners.
  auto listeners = s.sizeListeners;
  // Listeners run in order of id, oldest first. One removed during this round is still called from
  // the copy, and one added is first called at the next change.
  for (auto& entry : listeners) RunGuarded([&] { entry.second(width, height); });
}
}  // namespace

void Screen::SetResolution(int width, int height, bool fullScreen) {
  // The mode is set before Resize, so listeners that ask for fullScreen() see the new one.
  Scr().fullScreen = fullScreen;
  Resize(width, height);
}

void Screen::OnWindowResized(int width, int height) { Resize(width, height); }

int Screen::AddSizeListener(SizeListener listener) {
  // Ids start at 1 and count up without reuse, so an old id cannot remove a newer listener.
  int id = Scr().nextListenerId++;
  Scr().sizeListeners.emplace(id, std::move(listener));
  return id;
}

// An id that is not in the map is ignored.
void Screen::RemoveSizeListener(int id) { Scr().sizeListeners.erase(id); }

}  // namespace engine
