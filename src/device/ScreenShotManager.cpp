#include "device/ScreenShotManager.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "device/ImageTool.h"
#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/render/Graphics.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

struct ManagerInUse {
  engine::Ref<ScreenShotManager> value;
};

// The casts matter where char is signed: a byte above 127, as in UTF-8 text, would otherwise reach
// isspace as a negative value, which is undefined.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// " True " reads as true; "1", "yes" and an empty text read as false. The size is tested first
// because this form of std::equal takes the second range to be as long as the first and would run
// past "true" on a longer text.
bool ReadsTrue(std::string_view text) {
  text = TrimBlanks(text);
  return text.size() == 4 && std::equal(text.begin(), text.end(), "true",
                                         [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The rectangle (lower left x, y) of an image whose rows run from the top,
// as an opaque RGB image: captures carry no alpha.
std::shared_ptr<engine::Texture2D> CropOpaque(const engine::Texture2D& screen, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > screen.width() || y + height > screen.height())
    throw std::runtime_error(fmt::format("the rectangle {}x{} at ({}, {}) is not inside the {}x{} screen", width,
                                         height, x, y, screen.width(), screen.height()));
  const auto& from = screen.GetRawTextureData();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // y counts up from the bottom but rows are stored from the top, so copying starts at the
  // rectangle's upper edge: on a screen 1080 high, y 100 and height 200 give row 780.
  const int top = screen.height() - (y + height);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* src = from.data() + (static_cast<std::size_t>(top + row) * screen.width() + x) * 4;
    std::uint8_t* dst = pixels.data() + static_cast<std::size_t>(row) * width * 4;
    for (int i = 0; i < width; ++i, src += 4, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = 255;
    }
  }
  return std::make_shared<engine::Texture2D>(width, height, std::move(pixels));
}

}  // namespace

engine::Ref<ScreenShotManager>& ScreenShotManager::mgr() {
  return engine::ClientContext::Current().Get<ManagerInUse>().value;
}

void ScreenShotManager::Awake() { mgr() = this; }

void ScreenShotManager::OnUserScreenShot(const std::string& arg) {
  if (arg.empty()) return;
  // Exactly one '$' is accepted: "a.png$true" calls the script with "a.png" and true, while
  // "a.png" and "a$b$true" are dropped without a log entry.
  const std::size_t dollar = arg.find('$');
  if (dollar == std::string::npos || arg.find('$', dollar + 1) != std::string::npos) return;
  Util::CallMethod("game", "OnUserScreenShot", {arg.substr(0, dollar), ReadsTrue(arg.substr(dollar + 1))});
}

engine::RoutineId ScreenShotManager::LoadScreenShotImage(const std::string& imagePath, float overtime,
                                                         LoadCallback func) {
  ScreenShotManager* manager = mgr().get();
  return manager ? manager->StartRoutine(manager->Load(imagePath, overtime, std::move(func))) : 0;
}

void ScreenShotManager::RemoveScreenShotImage(engine::RoutineId routine, std::shared_ptr<engine::Texture2D> texture) {
  if (ScreenShotManager* manager = mgr().get(); manager && routine) manager->StopRoutine(routine);
  // Textures are shared: the last holder frees it, and its device copy with it.
  texture.reset();
}

engine::RoutineId ScreenShotManager::ScreenShotFullScreen(CaptureCallback func, std::int32_t frameCount) {
  ScreenShotManager* manager = mgr().get();
  return manager ? manager->StartRoutine(manager->Capture(std::move(func), frameCount, 0, 0, engine::Screen::width(),
                                                          engine::Screen::height()))
                 : 0;
}

engine::RoutineId ScreenShotManager::ScreenShotFullScreen_Size(CaptureCallback func, std::int32_t frameCount,
                                                               engine::Vector2 startPos, engine::Vector2 size) {
  ScreenShotManager* manager = mgr().get();
  return manager ? manager->StartRoutine(manager->Capture(std::move(func), frameCount, static_cast<int>(startPos.x),
                                                          static_cast<int>(startPos.y), static_cast<int>(size.x),
                                                          static_cast<int>(size.y)))
                 : 0;
}

void ScreenShotManager::RemoveScreenShotFullScreen(engine::RoutineId routine,
                                                   std::shared_ptr<engine::Texture2D> texture) {
  RemoveScreenShotImage(routine, std::move(texture));
}

// A null texture gives false without a log entry; a failure to encode or write is logged with the
// path and gives false instead of throwing.
bool ScreenShotManager::SaveAsPng(const std::shared_ptr<engine::Texture2D>& texture, const std::string& path) {
  if (!texture) return false;
  try {
    const auto png = texture->EncodeToPNG();
    engine::files::WriteAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("{}: {}", path, e.what()));
    return false;
  }
}

std::string ScreenShotManager::LocalTimeName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references to the caller's strings could dangle after the first wait.
engine::Routine ScreenShotManager::Load(std::string imagePath, float overtime, LoadCallback func) {
  float waited = 0;
  for (;;) {
    // The limit is tested before the file, so an overtime of 0 fails without looking at it. With
    // 0.25 the file is checked at 0, 0.1 and 0.2, and the failure is reported at 0.3. The count
    // adds up the nominal waits, not measured time.
    if (waited >= overtime) {
      func(false, imagePath, nullptr);
      co_return;
    }
    if (ImageTool::CheckImageReadyOk(imagePath)) break;
    co_await engine::WaitRealtime(0.1);
    waited += 0.1f;
  }
  std::shared_ptr<engine::Texture2D> texture;
  try {
    const auto bytes = engine::files::ReadBytes(imagePath);
    if (!bytes) throw std::runtime_error("cannot be read");
    std::string error;
    texture = engine::Texture2D::Decode(*bytes, error);
    if (!texture) throw std::runtime_error(error);
    texture->name = imagePath;
    engine::Log::Info(fmt::format("截图读取完成 {} {}", imagePath, bytes->size()));
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("{}: {}", imagePath, e.what()));
  }
  // True says that the file was complete in time, not that it could be decoded: after a read or
  // decode error the texture is null, so the callback has to test it.
  func(true, imagePath, texture);
}

engine::Routine ScreenShotManager::Capture(CaptureCallback func, std::int32_t frameCount, int x, int y, int width,
                                           int height) {
  // With 2 the capture happens at the second end of frame; with 0 or less there is no wait at all.
  for (std::int32_t i = 0; i < frameCount; ++i) co_await engine::EndOfFrame{};
  std::shared_ptr<engine::Texture2D> texture;
  try {
    engine::GraphicsDevice* device = engine::Graphics::device();
    if (!device) throw std::runtime_error("there is no screen to capture");
    // The rectangle, through PNG and back into a texture of its own, as a
    // saved screenshot would come back.
    std::vector<std::uint8_t> png = CropOpaque(*engine::Graphics::ReadPixels(*device, nullptr), x, y, width, height)
                                        ->EncodeToPNG();
    std::string error;
    texture = engine::Texture2D::Decode(png, error);
    if (!texture) throw std::runtime_error(error);
    texture->name = LocalTimeName();
  } catch (const std::exception& e) {
    engine::Log::Error(fmt::format("ScreenShotManager: {}", e.what()));
    // Unlike Load, a failure to decode is reported as false here.
    func(false, texture);
    co_return;
  }
  // Called outside the try, so an exception from the callback is not mistaken for a failed capture
  // and does not lead to a second call.
  func(true, texture);
}

}  // namespace Holmfast
