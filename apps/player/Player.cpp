#include "Player.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "startup/StartUpCommand.h"
#include "ui/TouchLoading.h"
#include "uikit/UILabel.h"
#include "uikit/UISprite.h"

namespace holmfast_app {
namespace fs = std::filesystem;

int ParsePlatform(const std::string& name) {
  namespace P = engine::RuntimePlatform;
  static const std::map<std::string, int> names{
      {"android", P::Android},          {"iphone", P::IPhonePlayer},       {"windows-player", P::WindowsPlayer},
      {"windows-editor", P::WindowsEditor}, {"macos-player", P::OSXPlayer}, {"macos-editor", P::OSXEditor}};
  if (auto it = names.find(name); it != names.end()) return it->second;
  std::size_t used = 0;
  int number = -1;
  try {
    number = std::stoi(name, &used);
  } catch (const std::exception&) {
  }
  if (used != name.size() || number < 0) throw std::invalid_argument("unknown platform \"" + name + "\"");
  return number;
}

static std::string DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/holmfast";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/holmfast";
  return (fs::temp_directory_path() / "holmfast").string();
}

static std::string Absolute(const std::string& path) {
  std::string out = fs::absolute(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The first scene: the loading screen with its indicator, and the host
// object whose Main starts the application.
static void BuildFirstScene() {
  auto* screen = engine::GameObject::Create("LoadingScreen");
  screen->SetActive(false);  // wired up before it wakes, as a loaded layout is
  auto child = [screen](const char* name) {
    auto* object = engine::GameObject::Create(name);
    object->transform().SetParent(&screen->transform(), false);
    return object;
  };
  auto* loading = screen->AddComponent<Holmfast::TouchLoading>();
  loading->m_text = engine::Ref<uikit::UILabel>(child("Cue")->AddComponent<uikit::UILabel>());
  loading->m_progress = engine::Ref<uikit::UISprite>(child("Bar")->AddComponent<uikit::UISprite>());
  loading->m_icon = engine::Ref<uikit::UISprite>(child("Runner")->AddComponent<uikit::UISprite>());
  loading->m_progress_text = engine::Ref<uikit::UILabel>(child("Percent")->AddComponent<uikit::UILabel>());
  screen->SetActive(true);

  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
}

int RunPlayer(const PlayerOptions& options) {
  int platform = ParsePlatform(options.platform);
  std::string package = Absolute(options.package);
  if (!fs::exists(package)) throw std::runtime_error("no package at " + package);
  if (platform == engine::RuntimePlatform::Android && !fs::is_regular_file(package))
    throw std::runtime_error("with --platform android, --package names the package file (.apk): " + package);
  std::string data = Absolute(options.data.empty() ? DefaultDataFolder() : options.data);
  std::string streaming = Absolute(options.streaming.empty() ? package + "/StreamingAssets" : options.streaming);
  fs::create_directories(data);

  engine::Log::SetConsoleLevel(options.logLevel == "error"     ? engine::LogType::Error
                               : options.logLevel == "warning" ? engine::LogType::Warning
                                                               : engine::LogType::Info);
  engine::Application::SetPlatform(platform);
  engine::Application::SetFolders(package, data, streaming);

  engine::Engine engine;
  BuildFirstScene();

  long frame = 0;
  engine.Run([&] {
    if (frame == 1) engine.SendApplicationFocus(true);  // the window has come up
    ++frame;
    if (options.frames > 0 && frame > options.frames) return false;
    if (options.seconds > 0 && engine.realtimeSinceStartup() >= options.seconds) return false;
    return true;
  });
  return 0;
}

}  // namespace holmfast_app
