#include "Player.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <thread>

#include "QuitSignals.h"
#include "debugger/ScriptDebugger.h"
#include "engine/audio/AudioDevice.h"
#ifdef HOLMFAST_DEBUG_CONSOLE
#include "debug/ProfilerLog.h"
#endif
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/gui/GuiLayer.h"
#include "engine/input/InputRecording.h"
#include "engine/io/Files.h"
#include "engine/platform/Display.h"
#include "engine/platform/MachineInfo.h"
#include "engine/platform/desktop/DesktopBackends.h"
#include "engine/platform/sdl/SdlMachineFacts.h"
#include "lua/SamplingProfiler.h"
#include "engine/video/VideoDecoder.h"
#include "script/ScriptWatcher.h"
#include "startup/StartUpCommand.h"
#include "tools/pack/AssetWatcher.h"
#include "ui/LoadingScreen.h"
#include "uikit/UIRoot.h"
#include "uikit/text/FontFace.h"

namespace holmfast_app {
namespace fs = std::filesystem;

// Tries the known names first, then a plain number, so "android" and "2" both work. A number is
// not compared with the known platforms; any non-negative one is returned.
int ParsePlatform(const std::string& name) {
  namespace P = engine::RuntimePlatform;
  static const std::map<std::string, int> names{
      {"android", P::Android},          {"iphone", P::IPhonePlayer},       {"windows-player", P::WindowsPlayer},
      {"windows-editor", P::WindowsEditor}, {"macos-player", P::OSXPlayer}, {"macos-editor", P::OSXEditor}};
  if (auto it = names.find(name); it != names.end()) return it->second;
  std::size_t used = 0;
  // Stays -1 when stoi throws. This is what rejects an empty name, for which `used` and the length
  // are both 0.
  int number = -1;
  try {
    number = std::stoi(name, &used);
  } catch (const std::exception&) {
  }
  // `used` must cover the whole text: "2x" parses as 2 but uses one character of two, so it is
  // refused.
  if (used != name.size() || number < 0) throw std::invalid_argument("unknown platform \"" + name + "\"");
  return number;
}

// Splits at the first x and parses both sides: in "1280x720" the x is at 4, so the width is
// characters 0 to 3 and the height 5 to 7. Width is stored before height is looked at, so callers
// should not use either after an exception.
void ParseSize(const std::string& text, int& width, int& height) {
  auto number = [&](std::size_t from, std::size_t to, int& out) {
    std::size_t used = 0;
    try {
      out = std::stoi(text.substr(from, to - from), &used);
    } catch (const std::exception&) {
      return false;
    }
    // stoi would accept a leading space or sign, hence the digit test on the first character. The
    // length test refuses trailing text, such as the height "720x2". An empty side has already
    // thrown in stoi, so text[from] is a real character here.
    return used == to - from && std::isdigit(static_cast<unsigned char>(text[from])) && out >= 1 && out <= 16384;
  };
  const std::size_t x = text.find('x');
  if (x == std::string::npos || !number(0, x, width) || !number(x + 1, text.size(), height))
    throw std::invalid_argument("a size is WIDTHxHEIGHT, each 1 to 16384, not \"" + text + "\"");
}

bool CanWatch(int platform) {
  return platform != engine::RuntimePlatform::Android && platform != engine::RuntimePlatform::IPhonePlayer;
}

void TakeProject(const Holmfast::ProjectFile& project, PlayerOptions& options,
                 const std::function<bool(const std::string& flag)>& given) {
  if (!given("--package")) options.package = project.packageFolder().string();
  if (!given("--data")) options.data = project.dataFolder().string();
  if (!given("--size")) options.width = project.width, options.height = project.height;
  if (!given("--log-level")) options.logLevel = project.logLevel;
  if (!given("--platform")) {
    try {
      ParsePlatform(project.platform);
    } catch (const std::invalid_argument& e) {
      throw Holmfast::ProjectFileError((project.folder / Holmfast::ProjectFile::kFileName).string() +
                                       ": \"platform\": " + e.what());
    }
    options.platform = project.platform;
  }
  options.title = project.title;
  options.frameRate = project.frameRate;
  options.portrait = project.orientation == "portrait";
  options.designHeight = project.designHeight;
  options.console = project.console;
  options.restartOnChange = project.reload == "restart";
}

// A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME the
// result is /home/u/.local/share/holmfast.
static std::string DefaultDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/holmfast";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/holmfast";
  return (fs::temp_directory_path() / "holmfast").string();
}

// Works on the text alone, without resolving symbolic links. From /w, "a/../pkg/" becomes
// "/w/pkg"; trailing slashes go because callers append "/StreamingAssets", and the root "/" is
// kept.
static std::string Absolute(const std::string& path) {
  std::string out = fs::absolute(path).lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The first scene: the loading screen with its indicator, drawn, and the
// host object whose Main starts the application. Its texts take the
// desktop's DejaVu Sans when it is installed (fonts-dejavu-core).
static void BuildFirstScene() {
  std::string error;
  Holmfast::BuildLoadingScreen(uikit::FontFace::FromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", error));
  engine::GameObject::Create("GameManager")->AddComponent<Holmfast::Main>();
}

// What a project file asks of the client, over what its start-up set.
static void ApplyProjectSettings(const PlayerOptions& options) {
  if (options.frameRate > 0) engine::Application::SetTargetFrameRate(options.frameRate);
  if (options.portrait) engine::Screen::SetAutorotate(true, true, false, false);
  if (options.designHeight > 0) uikit::UIRoot::SetDesignHeight(options.designHeight);
#ifdef HOLMFAST_DEBUG_CONSOLE
  if (!options.console)
    if (auto* console = engine::GameObject::Find("GameManager")->GetComponent<Holmfast::ProfilerLog>())
      console->SetEnabled(false);
#endif
}

// The frame loop around Engine::Run: the window's events and the replay's
// before each frame, drawing after it; a close, a quit signal or a limit
// ends it. A recorded or replayed run steps a manual clock itself, by the
// real time a frame took or the time recorded for it, so that a replay sees
// the very same frame times.
class FrameLoop final : public engine::DisplayListener {
 public:
  FrameLoop(const PlayerOptions& options, engine::Engine& engine, engine::Display* display,
            const QuitSignals& signals, engine::ManualClock* clock, engine::InputRecorder* recorder,
            const engine::InputReplay* replay)
      : options_(options),
        engine_(engine),
        display_(display),
        signals_(signals),
        clock_(clock),
        recorder_(recorder),
        replay_(replay) {}

  void Run() {
    engine_.Run([this] { return BeforeFrame(); }, [this] { AfterFrame(); });
  }
  // The last frame of a run stopped by --frames or --seconds, when asked for.
  const std::shared_ptr<engine::Texture2D>& lastFrame() const { return lastFrame_; }

  void OnInput(const engine::InputEvent& event) override {
    // While replaying, the recording is the input; while the debugger
    // stops the game, input is for no frame.
    if (!replay_ && !paused_) Deliver(event);
  }
  void OnFocus(bool focused) override {
    windowFocused_ = focused;
    if (engine_.frameCount() >= 1) SetFocus(focused);  // before that the window is still coming up
  }
  void OnCloseRequested() override { closeRequested_ = true; }

  // While the debugger stops the game inside a frame: the window's events
  // and the last frame drawn again; false once the window closes.
  bool WhilePaused() {
    paused_ = true;
    if (display_) display_->PollEvents(*this);
    paused_ = false;
    if (closeRequested_ || signals_.received()) return false;
    if (display_) {
      display_->Draw();
      display_->Present();
    }
    return true;
  }

 private:
  // The number of the frame about to run, as the engine has not counted it yet. Recording and
  // replay both use it, which makes an event return in the frame it came in.
  std::int64_t nextFrame() const { return engine_.frameCount() + 1; }

  bool BeforeFrame() {
    if (limitReached_ || signals_.received()) return false;
    if (engine_.frameCount() == 1) SetFocus(windowFocused_);  // the window has come up
    if (clock_) StepClock();
    if (display_) display_->PollEvents(*this);
    if (closeRequested_) return false;
    if (replay_)
      for (const auto& recorded : replay_->EventsOf(nextFrame())) Deliver(recorded.event);
    return true;
  }

  // Measures real time even while replaying, so if the recording has no time for a frame the
  // fallback is one frame's length and not the whole run's. The recorder gets the step actually
  // used, so recording a replay copies its times.
  void StepClock() {
    const auto now = std::chrono::steady_clock::now();
    double step = std::chrono::duration<double>(now - lastStep_).count();
    lastStep_ = now;
    if (replay_)
      if (auto recorded = replay_->FrameTime(nextFrame())) step = *recorded;
    if (recorder_) recorder_->RecordFrameTime(nextFrame(), step);
    clock_->Advance(step);
  }

  void AfterFrame() {
    if (display_) display_->Draw();
    limitReached_ = (options_.frames > 0 && engine_.frameCount() >= options_.frames) ||
                    (options_.seconds > 0 && engine_.realtimeSinceStartup() >= options_.seconds);
    if (!display_) return;
    // Read before the swap: afterwards a window's back buffer is undefined.
    if (limitReached_ && !options_.screenshot.empty()) lastFrame_ = display_->ReadFrame();
    engine::TraceSpan span("present", "render");
    display_->Present();
  }

  void Deliver(const engine::InputEvent& event) {
    if (recorder_) recorder_->Record(nextFrame(), event);
    engine::Input::Inject(event);
  }

  // Passes on changes only. focused_ starts false and windowFocused_ true, so the call after the
  // first frame reports focus unless the window has lost it by then.
  void SetFocus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    engine_.SendApplicationFocus(focused);
  }

  const PlayerOptions& options_;
  engine::Engine& engine_;
  engine::Display* display_;  // nullptr: a run that draws nothing
  const QuitSignals& signals_;
  engine::ManualClock* clock_;
  engine::InputRecorder* recorder_;
  const engine::InputReplay* replay_;
  std::chrono::steady_clock::time_point lastStep_ = std::chrono::steady_clock::now();
  bool windowFocused_ = true, focused_ = false;
  bool closeRequested_ = false, limitReached_ = false, paused_ = false;
  std::shared_ptr<engine::Texture2D> lastFrame_;
};

// llvmpipe starts a thread per core unless told otherwise; a game's frames
// need few.
static void LimitSoftwareRasteriserThreads() {
  // hardware_concurrency may return 0 when the count is unknown, which becomes 1; 16 cores give 4.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // The final 0 keeps a value the user has already set.
  setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
}

int RunPlayer(const PlayerOptions& options) {
  // From here on, a quit signal ends the run as a close does.
  const QuitSignals signals;
  int platform = ParsePlatform(options.platform);
  std::string package = Absolute(options.package);
  if (!fs::exists(package)) throw std::runtime_error("no package at " + package);
  if (platform == engine::RuntimePlatform::Android && !fs::is_regular_file(package))
    throw std::runtime_error("with --platform android, --package names the package file (.apk): " + package);
  std::string data = Absolute(options.data.empty() ? DefaultDataFolder() : options.data);
  std::string streaming = Absolute(options.streaming.empty() ? package + "/StreamingAssets" : options.streaming);
  fs::create_directories(data);

  std::string error;
  std::optional<engine::InputReplay> replay;
  if (!options.replay.empty() && !(replay = engine::InputReplay::Load(options.replay, error)))
    throw std::runtime_error(error);
  std::ofstream recordFile;
  std::optional<engine::InputRecorder> recorder;
  if (!options.record.empty()) {
    recordFile.open(options.record, std::ios::binary | std::ios::trunc);
    if (!recordFile) throw std::runtime_error("cannot write the recording " + options.record);
    recorder.emplace(recordFile);
  }

  engine::Log::SetConsoleLevel(options.logLevel == "error"                                  ? engine::LogType::Error
                               : options.logLevel == "warn" || options.logLevel == "warning" ? engine::LogType::Warning
                               : options.logLevel == "debug"                                 ? engine::LogType::Debug
                                                                                             : engine::LogType::Info);
  engine::Application::SetPlatform(platform);
  engine::Application::SetFolders(package, data, streaming);
  engine::Screen::SetDisplay({options.width, options.height});

  // Opened before the engine and closed after it: the scene's textures and
  // meshes free their device copies as the engine destroys them. A run that
  // draws nothing (a load bot's client) opens no display and no sound, and
  // so loads none of their libraries.
  std::unique_ptr<engine::Display> display;
  if (options.noDraw) {
    engine::AudioDevice::Silence();
    engine::VideoDecoder::Disable();
    engine::GuiLayer::Instance().LayOutOnly();
  } else {
    LimitSoftwareRasteriserThreads();
    const auto kind = options.window     ? engine::DisplayKind::Window
                      : options.headless ? engine::DisplayKind::OffScreen
                                         : engine::DisplayKind::Auto;
    display = engine::Display::Open(engine::DesktopBackends(), kind, options.title, options.width, options.height, error);
    if (!display) throw std::runtime_error(error);
  }
  engine::MachineInfo::SetSource(engine::ReadSdlMachineFacts);

  engine::ManualClock* manualClock = nullptr;
  std::unique_ptr<engine::Clock> clock = std::make_unique<engine::RealClock>();
  if (recorder || replay) {
    auto manual = std::make_unique<engine::ManualClock>();
    manualClock = manual.get();
    clock = std::move(manual);
  }
  // A file that cannot be written is said before the run, not after it.
  for (const std::string* path : {&options.trace, &options.profileLua})
    if (!path->empty() && !std::ofstream(*path, std::ios::app)) throw std::runtime_error("cannot write " + *path);
  if (!options.trace.empty()) {
    engine::Trace::NameThisThread("main");
    engine::Trace::Start();
  }
  if (!options.profileLua.empty()) lua::SamplingProfiler::OfThisClient().Enable(1);
  std::shared_ptr<engine::Texture2D> lastFrame;
  {
    engine::Engine engine(std::move(clock));
    BuildFirstScene();
    ApplyProjectSettings(options);
    if (!options.watch.empty()) {
      auto* watcher = engine::GameObject::Create("ScriptWatcher")->AddComponent<Holmfast::ScriptWatcher>();
      watcher->restartOnChange = options.restartOnChange;
      watcher->Watch(options.watch);
    }
    if (!options.watchAssets.empty())
      engine::GameObject::Create("AssetWatcher")->AddComponent<Holmfast::AssetWatcher>()->Watch(options.watchAssets);
    FrameLoop loop(options, engine, display.get(), signals, manualClock, recorder ? &*recorder : nullptr,
                   replay ? &*replay : nullptr);
    if (options.debugPort >= 0) {
      auto* object = engine::GameObject::Create("ScriptDebugger");
      engine::GameObject::DontDestroyOnLoad(object);
      auto* debugger = object->AddComponent<debugger::ScriptDebugger>();
      debugger->Listen({options.debugAddress, options.debugPort, options.debugWait, options.sourceRoot});
      debugger->SetWhilePaused([&loop] { return loop.WhilePaused(); });
    }
    loop.Run();
    lastFrame = loop.lastFrame();
  }
  if (!options.trace.empty()) {
    engine::Trace::Stop();
    if (!engine::Trace::Write(options.trace, &error)) throw std::runtime_error(error);
  }
  if (!options.profileLua.empty() && !lua::SamplingProfiler::OfThisClient().Write(options.profileLua, &error))
    throw std::runtime_error(error);
  if (lastFrame) {
    const auto png = lastFrame->EncodeToPNG();
    engine::files::WriteAtomic(options.screenshot,
                               std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    std::cout << "screenshot: " << options.screenshot << std::endl;
  }
  return 0;
}

}  // namespace holmfast_app
