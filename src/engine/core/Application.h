#pragma once
// Process-wide platform facts and settings: the platform number, the three
// engine folders, the target frame rate, and the screen.
#include <functional>
#include <string>

namespace engine {

// Platform numbers as the engine reports them.
namespace RuntimePlatform {
constexpr int OSXEditor = 0;
constexpr int OSXPlayer = 1;
constexpr int WindowsPlayer = 2;
constexpr int WindowsEditor = 7;
constexpr int IPhonePlayer = 8;
constexpr int Android = 11;
constexpr int LinuxPlayer = 13;
}  // namespace RuntimePlatform

class Application {
 public:
  static int platform();
  static void SetPlatform(int platform);
  static bool isMobilePlatform();

  // Absolute folders without a trailing "/".
  static const std::string& dataPath();
  static const std::string& persistentDataPath();
  static const std::string& streamingAssetsPath();
  static void SetFolders(std::string dataPath, std::string persistentDataPath, std::string streamingAssetsPath);

  // Frames per second the player's loop aims at; -1 runs as fast as it can.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

namespace SleepTimeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

struct Resolution {
  int width = 0;
  int height = 0;
};

class Screen {
 public:
  static int sleepTimeout();
  static void SetSleepTimeout(int timeout);

  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation orientation);
  static bool autorotateToPortrait();
  static bool autorotateToPortraitUpsideDown();
  static bool autorotateToLandscapeLeft();
  static bool autorotateToLandscapeRight();
  static void SetAutorotate(bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight);

  // The display's resolution, and the size the game renders at.
  static Resolution currentResolution();
  static void SetDisplay(Resolution display);
  static int width();
  static int height();
  static bool fullScreen();
  // Asks for a new render size. On the desktop the window follows it (it
  // listens for size changes); a phone renders at that size and scales up.
  static void SetResolution(int width, int height, bool fullScreen);

  // The window code calls this when the window's drawable size changed
  // (the user resized it, the phone rotated).
  static void OnWindowResized(int width, int height);

  // Called with the new width and height whenever the render size changes,
  // by SetResolution or by the window. Returns an id for RemoveSizeListener.
  using SizeListener = std::function<void(int width, int height)>;
  static int AddSizeListener(SizeListener listener);
  static void RemoveSizeListener(int id);
};

}  // namespace engine
