#include "startup/StartUpCommand.h"

#include "device/QUON_US_SDK.h"
#include "device/SdkTools.h"
#include "engine/assets/BundleCache.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "host/Facade.h"
#include "host/Names.h"
#include "host/UtilPlatform.h"
#include "net/NetworkManager.h"
#include "res/ResourceManager.h"
#include "script/LuaManager.h"
#include "script/UtilBridge.h"
#include "startup/Bindings.h"
#include "startup/GameManager.h"

#ifdef HOLMFAST_DEBUG_CONSOLE
#include "debug/ProfilerLog.h"
#endif

namespace Holmfast {

StartUpOptions& StartUpOptions::OfThisClient() { return engine::ClientContext::Current().Get<StartUpOptions>(); }

void StartUpCommand::Execute(const IMessage&) {
  if (auto* generator = engine::GameObject::Find("GlobalGenerator")) generator->AddComponent<AppView>();
  auto& facade = AppFacade::Instance();
  // The script host's state is made with every host class described.
  RegisterHostClasses();
  // Downloaded bundles are kept in the data directory, where a platform has one.
  if (!Util::DataPath().empty()) engine::BundleCache::SetFolder(Util::DataPath() + "bundlecache");
  facade.RegisterCommand(NotiConst::DISPATCH_MESSAGE, CommandType<SocketCommand>());
  // Each manager is set up as it is attached: the Lua state exists before
  // the network manager, and GameManager comes last.
  facade.AddManager<LuaManager>(ManagerName::Lua);
  facade.AddManager<NetworkManager>(ManagerName::Network);
  facade.AddManager<ResourceManager>(ManagerName::Resource);
  facade.AddManager<GameManager>(ManagerName::Game);
#ifdef HOLMFAST_DEBUG_CONSOLE
  // The testers' console, on the host object, where the screen fitting finds it.
  if (auto* host = facade.AppGameManager(); host && StartUpOptions::OfThisClient().console)
    host->AddComponent<ProfilerLog>();
#endif
  AddSdkBridges();
}

void StartUpCommand::AddSdkBridges() {
  // An object of their own, which native code addresses by name; it survives scene changes.
  auto* sdk = engine::GameObject::Create(SdkTools::ObjectName);
  engine::GameObject::DontDestroyOnLoad(sdk);
  sdk->AddComponent<SdkTools>();
  sdk->AddComponent<QUON_US_SDK>();
}

void SocketCommand::Execute(const IMessage& message) {
  auto* body = std::any_cast<SocketMessage>(&message.Body());
  if (!body) return;
  Util::CallMethod("Network", "OnSocket", {body->first, body->second});
}

void AppView::Awake() {
  RegisterMessage(this, {NotiConst::UPDATE_MESSAGE, NotiConst::UPDATE_EXTRACT, NotiConst::UPDATE_DOWNLOAD,
                         NotiConst::UPDATE_PROGRESS});
}

void Main::Awake() {
  auto& facade = AppFacade::Instance();
  facade.RegisterCommand(NotiConst::START_UP, CommandType<StartUpCommand>());
  facade.StartUp();
}

}  // namespace Holmfast
