#include "debug/ProfilerLog.h"

#include <fmt/format.h>

#include <ctime>
#include <mutex>
#include <thread>

#include "debug/ScriptToolSources.h"
#include "engine/assets/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/core/Utf8.h"
#include "engine/gui/GuiLayer.h"
#include "engine/input/Input.h"
#include "engine/reflect/Callable.h"
#include "host/AppConst.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/UtilScreen.h"
#include "patch/GlobalPath.h"
#include "patch/VersionCfg.h"
#include "patch/VersionCheck.h"
#include "res/ResLoaderCoroutine.h"
#include "script/LuaManager.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

// Simplified Chinese, face 2 of the Noto Sans CJK collection.
constexpr const char* kFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr int kFontFace = 2;
constexpr engine::KeyCode kBackQuote = static_cast<engine::KeyCode>('`');

constexpr const char* kPoolNames[] = {"LuaUpdate", "EffectPool", "TexturePool", "AssetPool",
                                      "TpPool",    "SoundPool",  "UiPool"};
constexpr const char* kTabNames[] = {"Console", "Memory", "ResMgr", "LuaPool", "System", "DoLuaTool", "Profiler"};
// DrawSystem picks these by position, 0 to 19, so inserting one in the middle shifts the captions
// of all values after it.
constexpr const char* kSystemCaptions[] = {
    "操作系统：", "系统内存：", "处理器：",   "处理器数量：", "显卡：",     "显卡类型：", "显存：",
    "显卡标识：", "显卡供应商：", "显卡供应商标识码：", "设备模式：", "设备名称：", "设备类型：",
    "设备标识：", "DPI：",      "分辨率：",   "项目名称：",   "项目版本：", "引擎版本：", "公司名称："};
// These repeat captions that the drawing code writes as literals, so that Captions includes them;
// keep the two in step.
constexpr const char* kOtherCaptions[] = {"日志开关", "消息日志", "lua堆栈", "GM窗口", "卸载未使用的资源", "垃圾回收"};

// Messages without a trace of their own carry a script error's traceback.
constexpr std::string_view kTraceback = "\nstack traceback:";

// The first `limit` characters; a text of at most `limit` bytes has no more.
std::string Cut(std::string_view text, int limit) {
  if (limit < 0 || text.size() <= static_cast<std::size_t>(limit)) return std::string(text);
  return std::string(text.substr(0, engine::utf8::PrefixBytes(text, static_cast<std::size_t>(limit))));
}

const char* KindName(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error:
    case engine::LogType::Exception: return "Error";
    case engine::LogType::Assert: return "Fatal";
    case engine::LogType::Warning: return "Warning";
    case engine::LogType::Debug:
    case engine::LogType::Info: break;
  }
  return "Info";
}

ImVec4 KindColor(const std::string& type) {
  if (type == "Fatal" || type == "Error") return ProfilerLog::Red;
  if (type == "Warning") return ProfilerLog::Yellow;
  return ProfilerLog::White;
}

// One mutex for the whole process, guarding `pending_`. As a local static it is built on first
// use, and that is thread-safe even if the first use comes from a logging thread.
std::mutex& PendingMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

const ImVec4 ProfilerLog::White{1, 1, 1, 1};
const ImVec4 ProfilerLog::Yellow{1, 0.92f, 0.016f, 1};
const ImVec4 ProfilerLog::Red{1, 0, 0, 1};
const ImVec4 ProfilerLog::Green{0, 1, 0, 1};
const ImVec4 ProfilerLog::Grey{0.5f, 0.5f, 0.5f, 1};

std::string ProfilerLog::Captions() {
  std::string text;
  for (const char* caption : kSystemCaptions) text += caption;
  for (const char* caption : kOtherCaptions) text += caption;
  return text;
}

// Must run on the main thread and before Listen, because OnLog compares the logging thread with
// the id stored here to decide whether it may touch the list.
void ProfilerLog::Awake() {
  mainThread_ = std::this_thread::get_id();
  Util::AddScreenRelayout(this, [this] { ScaleToScreen(); });
}

void ProfilerLog::Start() {
  ScaleToScreen();
  if (AllowDebugging) Listen();
  // Only empty fields get a default, so a file name or URL set before Start is kept.
  if (doLuaToolFileName.empty()) doLuaToolFileName = "debug.lua";
  if (doLuaToolUrl.empty()) doLuaToolUrl = std::string(AppConst::WebUrl) + "lua_file/test.lua";
  measuredAt_ = engine::Time::realtimeSinceStartup();
}

// Both callbacks hold a bare `this`, so they have to be withdrawn before the object goes;
// otherwise the next log message or screen change would call into a dead console.
void ProfilerLog::OnDestroy() {
  if (listener_) engine::Log::RemoveListener(listener_);
  listener_ = 0;
  Util::RemoveScreenRelayout(this);
}

// A listener id of 0 means not registered. Update calls this every frame it is allowed to run, so
// the early return prevents double entries, and turning AllowDebugging on after Start still gets
// the console listening.
void ProfilerLog::Listen() {
  if (listener_) return;
  listener_ = engine::Log::AddListener(engine::Log::TracedListener(
      [this](engine::LogType type, std::string_view message, std::string_view trace) { OnLog(type, message, trace); }));
}

// Sizes everything from the screen's width alone: at twice BaseScreenWidth the scale is 2, so the
// small window becomes 360 by 240 and the font doubles. It also runs on each relayout, which puts
// both windows back at their starting places and discards any dragging.
void ProfilerLog::ScaleToScreen() {
  float width = static_cast<float>(engine::Screen::width());
  float height = static_cast<float>(engine::Screen::height());
  scale = width / BaseScreenWidth;
  dragRect = {0, 0, 10000 * scale, 30 * scale};
  maxWindowRect = {0, 0, width, height};
  minWindowRect = {0, 120, 180 * scale, 120 * scale};
  fontSize = static_cast<int>(baseFontSize * scale);
  engine::GuiLayer::Instance().SetFont(kFontPath, kFontFace, static_cast<float>(fontSize), Captions());
  // Wide scroll bars, easy to hit with a finger.
  ImGuiStyle& style = ImGui::GetStyle();
  style.ScrollbarSize = 80;
  style.ScrollbarRounding = 0;
  style.FramePadding = ImVec2(10, 4);
}

void ProfilerLog::Update() {
  if (!AllowDebugging) return;
  Listen();
  // A desktop's keys open and close it too: F1, or back-quote while no text field takes the keys.
  bool typing = engine::GuiLayer::Instance().wantsText();
  if (engine::Input::GetKeyDown(engine::KeyCode::F1) || (!typing && engine::Input::GetKeyDown(kBackQuote)))
    expansion ? Collapse() : Expand();
  KeepProfiling();
  ++frames_;
  double now = engine::Time::realtimeSinceStartup();
  if (now - measuredAt_ >= 1.0) {
    fps = static_cast<int>(frames_ / (now - measuredAt_));
    frames_ = 0;
    measuredAt_ = now;
  }
}

LogData ProfilerLog::Stamp(engine::LogType type, std::string_view message, std::string_view stackTrace) const {
  if (stackTrace.empty()) {
    // For "boom\nstack traceback: ..." the mark is found at 4: the trace starts at 5, past the
    // line break, and the message becomes "boom". The trace must be sliced first, while `message`
    // still reaches that far. A trace passed in by the caller is left as it is.
    if (auto at = message.find(kTraceback); at != std::string_view::npos) {
      stackTrace = message.substr(at + 1);
      message = message.substr(0, at);
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // This can run on several logging threads at once, so it uses the variant that fills a local
  // buffer instead of the shared one behind localtime.
  localtime_r(&now, &local);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return {time, KindName(type), Cut(message, maxTextLength), Cut(stackTrace, maxTextLength)};
}

void ProfilerLog::OnLog(engine::LogType type, std::string_view message, std::string_view stackTrace) {
  // The console lists what a game's developer reads; the host's own detail
  // stays on the terminal at --log-level debug.
  if (type == engine::LogType::Debug) return;
  LogData entry = Stamp(type, message, stackTrace);
  if (std::this_thread::get_id() != mainThread_) {
    // Another thread's entry joins the list on the main thread.
    std::lock_guard lock(PendingMutex());
    pending_.emplace_back(type, std::move(entry));
    return;
  }
  Add(type, std::move(entry));
}

// Swapping the queue out keeps the lock short, and Add then runs without it. Main-thread entries
// skip the queue, so an older entry from another thread can end up above a newer one in the list.
void ProfilerLog::TakePending() {
  std::vector<std::pair<engine::LogType, LogData>> pending;
  {
    std::lock_guard lock(PendingMutex());
    pending.swap(pending_);
  }
  for (auto& [type, entry] : pending) Add(type, std::move(entry));
}

void ProfilerLog::Add(engine::LogType type, LogData entry) {
  switch (type) {
    case engine::LogType::Error:
    case engine::LogType::Exception: ++errorLogCount; break;
    case engine::LogType::Assert: ++fatalLogCount; break;
    case engine::LogType::Warning: ++warningLogCount; break;
    case engine::LogType::Debug:
    case engine::LogType::Info: ++infoLogCount; break;
  }
  logInformations.insert(logInformations.begin(), std::move(entry));
  if (currentLogIndex >= 0) ++currentLogIndex;  // the selection stays on its entry
  if (errorLogCount > 0)
    fpsColor = Red;
  else if (warningLogCount > 0)
    fpsColor = Yellow;
}

void ProfilerLog::Send(const std::string& command) { Util::CallMethod("", CommandFunction, {command}); }

// Clearing `inited` makes DrawMaxWindow send its opening command once for each time the console is
// opened, not once per frame.
void ProfilerLog::Expand() {
  expansion = true;
  inited = false;
}

void ProfilerLog::Collapse() { expansion = false; }

void ProfilerLog::PressGmWindow() {
  Collapse();
  Send("@cmd.debugwnd.12");
}

// With AllowDebugging off, Update returns before it looks at the keys, so they cannot reopen the
// console until the flag is set again. The listener stays, and entries keep being collected.
void ProfilerLog::PressClose() {
  Collapse();
  AllowDebugging = false;
}

// The suffix asks for the opposite of the current state: with `logOpen` true it is $0. The flag
// itself is not touched here, so the button keeps its colour until `logOpen` is set. The next two
// switches work the same way.
void ProfilerLog::PressLogSwitch() { Send(logOpen ? "@cmd.debugwnd.2$0" : "@cmd.debugwnd.2$1"); }
void ProfilerLog::PressMsgLogSwitch() { Send(showMsgLog ? "@cmd.debugwnd.3$0" : "@cmd.debugwnd.3$1"); }
void ProfilerLog::PressTraceSwitch() { Send(showTrace ? "@cmd.debugwnd.4$0" : "@cmd.debugwnd.4$1"); }

void ProfilerLog::PressPool(LuaPoolType pool) {
  luaPoolType = pool;
  // The pools take the command numbers 5 to 11: the first, with value 0, sends 5 and the last,
  // with value 6, sends 11. The number 12 belongs to PressGmWindow.
  Send("@cmd.debugwnd." + std::to_string(5 + static_cast<int>(pool)));
}

void ProfilerLog::ShowTab(DebugType tab) {
  debugType = tab;
  if (tab != DebugType::ResMgr) return;
  auto* loader = ResMgr::ResLoaderCoroutine::Instance();
  // A snapshot taken when the tab is pressed; press the tab again to refresh it. Without a loader
  // the text is empty.
  resourceInfo = loader ? loader->abLog() : "";
}

// Resets the counts and the selection along with the list, since both describe its entries.
// Entries still waiting in `pending_` are not dropped and appear at the next drawing pass.
void ProfilerLog::Clear() {
  logInformations.clear();
  infoLogCount = warningLogCount = errorLogCount = fatalLogCount = 0;
  currentLogIndex = -1;
  fpsColor = White;
}

void ProfilerLog::UnloadUnusedAssets() { engine::Resources::UnloadUnusedAssets(); }

void ProfilerLog::CollectGarbage() {
  // The host's own memory is not collected; the script runtime's is.
  if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)) lua->LuaGC();
}

// Runs Lua with a second listener attached for just that time, which copies what is logged into
// the tool's own list. The console's main listener hears the same messages, so they show up in
// both lists.
void ProfilerLog::RunTool(const std::function<void()>& run) {
  if (!AllowDebugging) {
    // Lua typed on the screen runs only where the console is allowed.
    engine::Log::Warning("DoLuaTool: debugging is not allowed");
    return;
  }
  int toolListener = engine::Log::AddListener(engine::Log::TracedListener(
      [this](engine::LogType type, std::string_view message, std::string_view trace) {
        doLuaToolLogInformations.insert(doLuaToolLogInformations.begin(), Stamp(type, message, trace));
        if (currentDoLuaToolLogIndex >= 0) ++currentDoLuaToolLogIndex;
      }));
  try {
    run();
  } catch (const std::exception& error) {
    // Logged while the tool's listener is still attached, so the failure appears in the tool's
    // list; catching it here also lets the removal below run.
    engine::Log::Exception(error.what());
  }
  engine::Log::RemoveListener(toolListener);
}

void ProfilerLog::DoByString() {
  RunTool([this] { Util::DoStringFromScript(doLuaToolString, "LuaState"); });
}

void ProfilerLog::DoByFile() {
  RunTool([this] {
    if (std::string why = tool_sources::FileRefusal(doLuaToolFileName); !why.empty())
      engine::Log::Warning("DoLuaTool: refused \"" + doLuaToolFileName + "\": " + why);
    else
      Util::DoPath(Util::doLuaToolFilePath() + doLuaToolFileName);
  });
}

void ProfilerLog::DoByUrl() {
  RunTool([this] {
    if (std::string why = tool_sources::UrlRefusal(doLuaToolUrl); !why.empty())
      engine::Log::Warning("DoLuaTool: refused \"" + doLuaToolUrl + "\": " + why);
    else
      Util::DoUrl(doLuaToolUrl);
  });
}

void ProfilerLog::ClearDoLuaToolLog() {
  doLuaToolLogInformations.clear();
  currentDoLuaToolLogIndex = -1;
}

// The pointers lead into `logInformations` and hold only until the next Add or Clear, so the
// result is built anew for each drawing and must not be stored. A type that is none of the first
// three names counts as fatal.
std::vector<const LogData*> ProfilerLog::ShownLogs() const {
  std::vector<const LogData*> shown;
  for (const LogData& entry : logInformations) {
    bool pass = entry.type == "Info"      ? showInfoLog
                : entry.type == "Warning" ? showWarningLog
                : entry.type == "Error"   ? showErrorLog
                                          : showFatalLog;
    if (pass) shown.push_back(&entry);
  }
  return shown;
}

const std::string& ProfilerLog::PoolInfo(LuaPoolType pool) const {
  const std::string* infos[] = {&luaUpdateInfo, &effectPoolInfo, &texturePoolInfo, &assetPoolInfo,
                                &tpPoolInfo,    &soundPoolInfo,  &uiPoolInfo};
  return *infos[static_cast<int>(pool)];
}

// Drawing.

void ProfilerLog::OnGUI() {
  TakePending();
  if (!AllowDebugging) return;
  engine::GuiLayer::Instance().BeginFrame();
  if (skin) skin->Push();
  if (expansion)
    DrawMaxWindow();
  else
    DrawMinWindow();
  if (skin) engine::GUISkin::Pop();
}

void ProfilerLog::DrawMinWindow() {
  // The window is forced to the given rectangle every frame, so a drag lasts only because the
  // moved rectangle is stored back here.
  minWindowRect = ProfilerGUI::Window(
      0,
      [this] {
        GuiColor color(fpsColor);
        if (ProfilerGUI::Button("FPS:" + std::to_string(fps), true, true)) Expand();
      },
      "DEBUGGER", minWindowRect, 50 * scale);
}

void ProfilerLog::DrawMaxWindow() {
  if (!inited) {
    inited = true;
    Send("@cmd.debugwnd.1");
  }
  maxWindowRect = ProfilerGUI::Window(
      1,
      [this] {
        if (ProfilerGUI::Button("FPS:" + std::to_string(fps))) Collapse();
        ImGui::SameLine();
        if (ProfilerGUI::Button("GM窗口")) PressGmWindow();
        for (int tab = 0; tab < 7; ++tab) {
          ImGui::SameLine();
          GuiColor color(static_cast<int>(debugType) == tab ? Green : White);
          if (ProfilerGUI::Button(kTabNames[tab])) ShowTab(static_cast<DebugType>(tab));
        }
        ImGui::SameLine();
        {
          GuiColor color(Red);
          if (ProfilerGUI::Button("Close")) PressClose();
        }
        switch (debugType) {
          case DebugType::Console: DrawConsole(); break;
          case DebugType::Memory: DrawMemory(); break;
          case DebugType::ResMgr: DrawResMgr(); break;
          case DebugType::LuaPool: DrawLuaPool(); break;
          case DebugType::System: DrawSystem(); break;
          case DebugType::DoLuaTool: DrawDoLuaTool(); break;
          case DebugType::Profiler: DrawProfiler(); break;
        }
      },
      titleName, maxWindowRect, 50 * scale);
}

// Draws the rows in one scroll view and the selected entry's full text in another below it.
// `selected` is an index into `entries`, or -1 for none.
void ProfilerLog::DrawLogList(const std::vector<const LogData*>& entries, int& selected, float boxHeight) {
  // Leaves room for the lower box and the gap between the two: with 600 available, a box of 120
  // and a spacing of 4, the list gets 476.
  ProfilerGUI::BeginScrollView("list", ImGui::GetContentRegionAvail().y - boxHeight - ImGui::GetStyle().ItemSpacing.y);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LogData& entry = *entries[i];
    GuiColor color(KindColor(entry.type));
    // Entries of one kind logged in the same second have identical button texts; the row number
    // keeps their ImGui ids apart.
    ImGui::PushID(static_cast<int>(i));
    bool on = selected == static_cast<int>(i);
    // Toggle returns a different state only when pressed. Pressing the selected row clears the
    // selection, and pressing another row moves it there.
    if (ProfilerGUI::Toggle(on, "[" + entry.type + "] [" + entry.time + "] ", true, false) != on)
      selected = on ? -1 : static_cast<int>(i);
    ImGui::SameLine();
    ProfilerGUI::Label(entry.message);
    ImGui::PopID();
  }
  ProfilerGUI::EndScrollView();
  ProfilerGUI::BeginScrollView("selected", boxHeight);
  // The filters can leave fewer rows than the selected index, so the upper bound needs checking
  // too.
  if (selected >= 0 && selected < static_cast<int>(entries.size()))
    ProfilerGUI::Label(entries[selected]->message + "\r\n\r\n" + entries[selected]->stackTrace);
  ProfilerGUI::EndScrollView();
}

namespace {

void Switch(bool on, const char* caption, ProfilerLog& log, void (ProfilerLog::*press)()) {
  GuiColor color(on ? ProfilerLog::Green : ProfilerLog::Red);
  if (ProfilerGUI::Button(caption)) (log.*press)();
}

}  // namespace

void ProfilerLog::DrawConsole() {
  Switch(logOpen, "日志开关", *this, &ProfilerLog::PressLogSwitch);
  // With the log off only its switch is drawn, which leaves a way to turn it on again.
  if (!logOpen) return;
  ImGui::SameLine();
  Switch(showMsgLog, "消息日志", *this, &ProfilerLog::PressMsgLogSwitch);
  ImGui::SameLine();
  Switch(showTrace, "lua堆栈", *this, &ProfilerLog::PressTraceSwitch);
  ImGui::SameLine();
  if (ProfilerGUI::Button("Clear")) Clear();
  struct Filter {
    const char* caption;
    // A reference, so the assignment in the loop below changes the console's own filter flag. The
    // count is a plain copy, taken after the Clear button so that it already shows zero.
    bool& shown;
    int count;
  } filters[] = {{"Info [", showInfoLog, infoLogCount},
                 {"Warning [", showWarningLog, warningLogCount},
                 {"Error [", showErrorLog, errorLogCount},
                 {"Fatal [", showFatalLog, fatalLogCount}};
  for (auto& filter : filters) {
    ImGui::SameLine();
    GuiColor color(filter.shown ? White : Grey);
    filter.shown = ProfilerGUI::Toggle(filter.shown, filter.caption + std::to_string(filter.count) + "]");
  }
  // Collected only now, after the buttons above had their chance to clear the list or to make
  // scripts log, either of which would invalidate the pointers.
  DrawLogList(ShownLogs(), currentLogIndex, 120 * scale);
}

void ProfilerLog::DrawMemory() {
  ProfilerGUI::Label("Memory Information");
  if (ProfilerGUI::Button("卸载未使用的资源")) UnloadUnusedAssets();
  if (ProfilerGUI::Button("垃圾回收")) CollectGarbage();
}

void ProfilerLog::DrawResMgr() {
  ProfilerGUI::BeginScrollView("resources");
  ProfilerGUI::Label(resourceInfo);
  ProfilerGUI::EndScrollView();
}

void ProfilerLog::DrawLuaPool() {
  for (int pool = 0; pool < 7; ++pool) {
    if (pool > 0) ImGui::SameLine();
    GuiColor color(static_cast<int>(luaPoolType) == pool ? Green : White);
    if (ProfilerGUI::Button(kPoolNames[pool])) PressPool(static_cast<LuaPoolType>(pool));
  }
  ProfilerGUI::BeginScrollView("pool");
  ProfilerGUI::Label(PoolInfo(luaPoolType));
  ProfilerGUI::EndScrollView();
}

void ProfilerLog::KeepProfiling() {
  const bool shown = expansion && debugType == DebugType::Profiler;
  if (shown && !engine::Trace::on()) {
    engine::Trace::Start();
    tracing_ = true;
    tracedFrames_ = 0;
  } else if (tracing_ && !shown) {
    engine::Trace::Stop();
    tracing_ = false;
  } else if (tracing_ && ++tracedFrames_ % 600 == 0) {
    engine::Trace::Start();  // only the last frame is read: what came before goes
  }
}

void ProfilerLog::DrawProfiler() {
  ProfilerGUI::BeginScrollView("profiler");
  ProfilerGUI::Label("The last frame, in milliseconds (the spans of --trace)");
  for (const engine::Trace::Part& part : engine::Trace::LastFrame())
    ProfilerGUI::Label(fmt::format("{:<20} {:8.3f}{}", part.name, part.milliseconds,
                                   part.count > 1 ? fmt::format("  ({}x)", part.count) : std::string()));
  ProfilerGUI::EndScrollView();
}

void ProfilerLog::DrawSystem() {
  // Read once, at the first look: they do not change while the client runs.
  if (!systemFacts_) systemFacts_ = SystemFacts::Read();
  const SystemFacts& facts = *systemFacts_;
  auto line = [](int caption, const std::string& value) {
    ProfilerGUI::Label(std::string(kSystemCaptions[caption]) + value);
  };
  ProfilerGUI::BeginScrollView("system");
  ProfilerGUI::Label("System Information");
  line(0, facts.operatingSystem);
  line(1, std::to_string(facts.systemMemoryMB) + "MB");
  line(2, facts.processorType);
  line(3, std::to_string(facts.processorCount));
  line(4, facts.graphicsDeviceName);
  line(5, facts.graphicsDeviceType);
  line(6, std::to_string(facts.graphicsMemoryMB) + "MB");
  line(7, std::to_string(facts.graphicsDeviceID));
  line(8, facts.graphicsDeviceVendor);
  line(9, std::to_string(facts.graphicsDeviceVendorID));
  line(10, facts.deviceModel);
  line(11, facts.deviceName);
  line(12, facts.deviceType);
  line(13, facts.deviceUniqueIdentifier);
  ProfilerGUI::Label("Screen Information");
  line(14, std::to_string(facts.dpi));
  line(15, std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height()));
  ProfilerGUI::Label("Environment Information");
  line(16, AppConst::AppName);
  line(17, currentVersionCfg() ? currentVersionCfg()->config().version : "");
  line(18, std::string("Holmfast engine, Dear ImGui ") + ImGui::GetVersion());
  line(19, AppConst::AppName);
  ProfilerGUI::EndScrollView();
}

void ProfilerLog::DrawDoLuaTool() {
  ProfilerGUI::Label("DoFilePath:" + Util::doLuaToolFilePath() + "+", false, true);
  ImGui::SameLine();
  // The field edits a copy and returns it, so the result has to be assigned back or the typing
  // would be lost at the next frame.
  doLuaToolFileName = ProfilerGUI::TextField("file", doLuaToolFileName, true);
  ProfilerGUI::Label("DoUrl:", false, true);
  ImGui::SameLine();
  doLuaToolUrl = ProfilerGUI::TextField("url", doLuaToolUrl, true);
  // The text area is drawn further down, so this runs the text as the previous frame left it.
  if (ProfilerGUI::Button("DoByString")) DoByString();
  ImGui::SameLine();
  if (ProfilerGUI::Button("DoByFile")) DoByFile();
  ImGui::SameLine();
  if (ProfilerGUI::Button("DoByUrl")) DoByUrl();
  ImGui::SameLine();
  if (ProfilerGUI::Button("ClearLog")) ClearDoLuaToolLog();
  doLuaToolString = ProfilerGUI::TextArea("lua", doLuaToolString, 150);
  // Gathered after the buttons, because a run or ClearLog changes the vector and would leave
  // earlier pointers dangling.
  std::vector<const LogData*> entries;
  for (const LogData& entry : doLuaToolLogInformations) entries.push_back(&entry);
  DrawLogList(entries, currentDoLuaToolLogIndex, 200);
}

}  // namespace Holmfast
