#include "startup/GameManager.h"

#include <nlohmann/json.hpp>

#include "device/JavaClasses.h"
#include "device/JavaHelper.h"
#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/Loader.h"
#include "host/AppConst.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/ThreadMgr.h"
#include "host/UtilPlatform.h"
#include "host/UtilScreen.h"
#include "lua/LuaState.h"
#include "net/NetworkManager.h"
#include "patch/GlobalPath.h"
#include "patch/VersionCfg.h"
#include "patch/VersionCheck.h"
#include "script/LuaManager.h"
#include "script/UtilBridge.h"
#include "script/UtilHttp.h"
#include "script/UtilInvoke.h"
#include "ui/TouchLoading.h"

namespace Holmfast {
namespace {

// A client's game manager and what it keeps of the application.
struct GameManagerState {
  engine::Ref<GameManager> instance;
  bool appActive = false;
  ClientCache cache;
};

GameManagerState& State() { return engine::ClientContext::Current().Get<GameManagerState>(); }

}  // namespace

engine::Ref<GameManager>& GameManager::Instance() { return State().instance; }
bool& GameManager::app_active() { return State().appActive; }
ClientCache& GameManager::data() { return State().cache; }

void GameManager::Awake() {
  Init();
  Instance() = engine::Ref<GameManager>(this);
}

void GameManager::Init() {
  // Of interest on a phone only; the desktop player says it at debug level.
  const bool onAndroid = engine::Application::platform() == engine::RuntimePlatform::Android;
  engine::Log::Write(onAndroid ? engine::LogType::Info : engine::LogType::Debug,
                     std::string("android 64bit=") + (IsAndroid64bit() ? "True" : "False"));
  ThreadMgr::instance()->Init();
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
  engine::Screen::SetAutorotate(false, false, true, true);
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
  engine::GameObject::DontDestroyOnLoad(gameObject());
  mainType_ = "game";
  param1_ = 0;
  param2_ = 0;
  SetVersionCheckObserver(&ShowOnLoadingIndicator);
  StartRoutine(CheckClientVersion([this] { OnVersionChecked(); }));
}

engine::Routine GameManager::CheckClientVersion(std::function<void()> complate) {
  // Waiting one frame lets Awake finish, so Instance is set before the version work and its
  // callback run.
  co_await engine::NextFrame{};
  if (Util::IsResearchPlatform()) {
    LoadVersionForResearchPlatform();
    if (complate) complate();
    co_return;
  }
  co_await Holmfast::CheckVersion_MobilePlatform(std::move(complate));
}

void GameManager::OnVersionChecked() {
  if (currentVersionCfg() && currentVersionCfg()->hasConfig() && currentVersionCfg()->chanel_name() == "sorvantine")
    try {
      JavaHelper::AndroidJavaClassCallStatic(JavaClasses::SorvantineSdk(), "HidSplash");
    } catch (const engine::JavaError& e) {
      // A splash screen left up is no reason to keep the game from starting.
      engine::Log::Error(e.what());
    }
  if (auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua)) lua->InitStart(mainType_, param1_, param2_);
}

void GameManager::ShowOnLoadingIndicator(VersionCheckStage stage) {
  switch (stage) {
    case VersionCheckStage::Verifying: TouchLoading::Show(0, LoadingCue::VerifyLocalVersion); break;
    case VersionCheckStage::ReadFailed: TouchLoading::Show(1, LoadingCue::VersionReadFailed); break;
    case VersionCheckStage::Restoring: TouchLoading::Show(0, LoadingCue::Restoring); break;
  }
}

void GameManager::LoadVersionForResearchPlatform() { Holmfast::LoadVersionForResearchPlatform(); }

void GameManager::LoadTestExtranetVersionCfg() { Holmfast::LoadTestExtranetVersionCfg(); }

void GameManager::RestoreClient() {
  // The callback captures nothing and fetches the facade itself, so it does not depend on this
  // object when the reload finishes.
  StartRoutine(Holmfast::ReloadOrlClientVersion([] {
    if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)) lua->Restart();
  }));
}

engine::Routine GameManager::checkResolution() {
  auto request = engine::Loader::Load(GlobalPath::GetPlatFormPath("clientcatch/main.json", true));
  co_await request;
  std::string text = request->error().empty() ? request->text() : std::string();
  if (text.empty()) co_return;
  try {
    data() = ClientCache{nlohmann::json::parse(text).value("resolution", std::int32_t{0})};
  } catch (const nlohmann::json::exception& e) {
    engine::Log::Error(e.what());
    co_return;
  }
  engine::Log::Info(std::to_string(data().resolution));
  Util::FixScreen(data().resolution);
}

void GameManager::Update() {
  Util::UpdateInvokeFunc();
  Util::DisposeHttpPostLuaFunction();
}

bool GameManager::ScriptsStarted() {
  auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua);
  return lua && lua->lua() && lua->lua()->started();
}

void GameManager::OnApplicationFocus(bool focus) {
  app_active() = focus;
  if (NetworkManager* net = netManager()) net->reconnect().dontReconnect = false;
  // Scripts still loading have no "game" table to tell yet; once they have
  // run, "game" hears it even if its Main raised.
  if (ScriptsStarted()) Util::CallMethod("game", "OnApplicationFocus", {focus});
}

void GameManager::OnApplicationQuit() {
  if (ScriptsStarted()) Util::CallMethod("game", "OnApplicationQuit", {});
}

void GameManager::OnDestroy() {
  // Close does not depend on ScriptsRunning, so a script host that is still loading is closed too.
  if (auto* lua = facade().GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
}

GameManager* Base::gameManager() { return Cached(gameManager_, ManagerName::Game); }

}  // namespace Holmfast
