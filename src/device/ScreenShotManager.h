#pragma once
// Screenshots for scripts: the system's notice that the user took one
// ("path$flag", to "game.OnUserScreenShot"), loading such a file into a
// texture once it is completely written, and capturing the game's own
// screen, whole or a rectangle, into a texture after a number of frames.
// The static operations act on the current client's last manager created.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/RenderMath.h"
#include "engine/core/Routine.h"
#include "engine/render/Texture2D.h"

namespace Holmfast {

class ScreenShotManager final : public engine::Component {
 public:
  using LoadCallback = std::function<void(bool ok, const std::string& imagePath, std::shared_ptr<engine::Texture2D>)>;
  using CaptureCallback = std::function<void(bool ok, std::shared_ptr<engine::Texture2D>)>;

  // The current client's manager in use.
  static engine::Ref<ScreenShotManager>& mgr();

  // "path$flag": anything but exactly two parts is ignored; the flag reads
  // true for the word true in any case, blanks around it allowed.
  static void OnUserScreenShot(const std::string& arg);

  // Polls every 0.1 s of real time until the file is complete, then decodes
  // it; after `overtime` seconds func(false, path, nil).
  static engine::RoutineId LoadScreenShotImage(const std::string& imagePath, float overtime, LoadCallback func);
  // Stops the routine (0: none) without its callback and lets the texture go.
  static void RemoveScreenShotImage(engine::RoutineId routine, std::shared_ptr<engine::Texture2D> texture);

  // Waits for the end of `frameCount` frames (none for 0 or less), then
  // reads the screen as last drawn: all of it, or the rectangle whose lower
  // left is startPos, `size` pixels wide and high.
  static engine::RoutineId ScreenShotFullScreen(CaptureCallback func, std::int32_t frameCount);
  static engine::RoutineId ScreenShotFullScreen_Size(CaptureCallback func, std::int32_t frameCount,
                                                     engine::Vector2 startPos, engine::Vector2 size);
  static void RemoveScreenShotFullScreen(engine::RoutineId routine, std::shared_ptr<engine::Texture2D> texture);

  // Writes the image as PNG beside `path` and renames it into place, so a
  // crash never leaves half a picture under the final name. False (logged)
  // when it cannot be written.
  static bool SaveAsPng(const std::shared_ptr<engine::Texture2D>& texture, const std::string& path);

  // The text a capture is named with: the local date and time.
  static std::string LocalTimeName();

 protected:
  void Awake() override;

 private:
  engine::Routine Load(std::string imagePath, float overtime, LoadCallback func);
  engine::Routine Capture(CaptureCallback func, std::int32_t frameCount, int x, int y, int width, int height);
};

}  // namespace Holmfast
