#pragma once
// The in-game debug console, a component of the host object. Collapsed it is
// a small draggable window with a frame-rate button coloured by the logged
// warnings and errors; expanded it fills the screen with tabs for the log,
// memory, the resource loader's report, the scripts' pool reports, the
// system and a tool that runs Lua text, files or URLs (those ScriptToolSources
// allows). Most actions go to the scripts as "@cmd.debugwnd.N" commands of
// "HandleCommand"; they answer by setting the console's flags and report texts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <imgui.h>

#include "debug/ProfilerGUI.h"
#include "debug/SystemFacts.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/gui/GUISkin.h"

namespace Holmfast {

enum class DebugType { Console = 0, Memory = 1, ResMgr = 2, LuaPool = 3, System = 4, DoLuaTool = 5, Profiler = 6 };
enum class LuaPoolType { LuaUpdate = 0, EffectPool = 1, TexturePool = 2, AssetPool = 3, TpPool = 4, SoundPool = 5, UiPool = 6 };

struct LogData {
  std::string time;  // local "HH:mm:ss"
  std::string type;  // "Info", "Warning", "Error" or "Fatal"
  std::string message;
  std::string stackTrace;
};

class ProfilerLog final : public engine::Component {
 public:
  static constexpr const char* CommandFunction = "HandleCommand";
  static constexpr int BaseScreenWidth = 1280;
  static const ImVec4 White, Yellow, Red, Green, Grey;

  // Script-visible.
  bool AllowDebugging = true;
  int baseFontSize = 25;  // at a screen width of 1280
  // The console's look; the GUI's own without one.
  std::shared_ptr<engine::GUISkin> skin;
  bool logOpen = false, showMsgLog = false, showTrace = false;
  std::string luaUpdateInfo, effectPoolInfo, texturePoolInfo, assetPoolInfo, tpPoolInfo, soundPoolInfo, uiPoolInfo;
  std::string doLuaToolString;
  std::string doLuaToolFileName;
  std::string doLuaToolUrl;
  std::string resourceInfo;

  std::string titleName = "android";
  int fontSize = 25;
  int maxTextLength = 5120;
  DebugType debugType = DebugType::Console;
  LuaPoolType luaPoolType = LuaPoolType::LuaUpdate;
  std::vector<LogData> logInformations;  // newest first
  int infoLogCount = 0, warningLogCount = 0, errorLogCount = 0, fatalLogCount = 0;
  bool showInfoLog = true, showWarningLog = true, showErrorLog = true, showFatalLog = true;
  int currentLogIndex = -1;
  std::vector<LogData> doLuaToolLogInformations;
  int currentDoLuaToolLogIndex = -1;
  int fps = 0;
  ImVec4 fpsColor = White;
  bool expansion = false, inited = false;
  float scale = 1;
  GuiRect minWindowRect, maxWindowRect, dragRect;

  // Lays the console out for the current screen size.
  void ScaleToScreen();

  // What the controls do; the drawing calls them.
  void Expand();
  void Collapse();
  void PressGmWindow();
  void PressClose();
  void PressLogSwitch();
  void PressMsgLogSwitch();
  void PressTraceSwitch();
  void PressPool(LuaPoolType pool);
  void ShowTab(DebugType tab);
  void Clear();
  void UnloadUnusedAssets();
  void CollectGarbage();
  void DoByString();
  void DoByFile();
  void DoByUrl();
  void ClearDoLuaToolLog();
  // The entries the filters let through, in list order.
  std::vector<const LogData*> ShownLogs() const;
  const std::string& PoolInfo(LuaPoolType pool) const;

  // Every caption the console draws, for the font's glyphs.
  static std::string Captions();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  LogData Stamp(engine::LogType type, std::string_view message, std::string_view stackTrace) const;
  void OnLog(engine::LogType type, std::string_view message, std::string_view stackTrace);
  void Listen();
  void Add(engine::LogType type, LogData entry);
  void TakePending();
  void Send(const std::string& command);
  // Runs the tool's action with its own log listener, catching its error.
  void RunTool(const std::function<void()>& run);

  void DrawMinWindow();
  void DrawMaxWindow();
  void DrawConsole();
  void DrawMemory();
  void DrawResMgr();
  void DrawLuaPool();
  void DrawSystem();
  void DrawDoLuaTool();
  void DrawProfiler();
  // The Profiler tab records the frame trace while it shows, unless a
  // trace of the run (--trace) is on already.
  void KeepProfiling();
  void DrawLogList(const std::vector<const LogData*>& entries, int& selected, float boxHeight);

  int listener_ = 0;
  std::thread::id mainThread_;
  std::vector<std::pair<engine::LogType, LogData>> pending_;  // other threads' entries
  std::int64_t frames_ = 0;
  double measuredAt_ = 0;
  std::optional<SystemFacts> systemFacts_;  // the System tab's
  bool tracing_ = false;                    // the Profiler tab turned the trace on
  int tracedFrames_ = 0;
};

}  // namespace Holmfast
