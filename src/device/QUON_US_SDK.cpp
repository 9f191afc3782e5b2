#include "device/QUON_US_SDK.h"

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/NativeMessage.h"
#include "host/UtilPlatform.h"
#include "script/UtilBridge.h"

namespace Holmfast {
namespace {

struct InstalledSdk {
  std::shared_ptr<QuonNativeSdk> sdk = std::make_shared<RecordingQuonSdk>();
};

std::shared_ptr<QuonNativeSdk>& Installed() { return engine::ClientContext::Current().Get<InstalledSdk>().sdk; }

}  // namespace

void RecordingQuonSdk::Note(std::string call) {
  // The stand-in's calls matter to a run emulating the iPhone it serves.
  const bool onIPhone = engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer;
  engine::Log::Write(onIPhone ? engine::LogType::Info : engine::LogType::Debug, "QUON_US_SDK " + call);
  calls_.push_back(std::move(call));
}

QuonNativeSdk& QUON_US_SDK::native() { return *Installed(); }

void QUON_US_SDK::SetNative(std::shared_ptr<QuonNativeSdk> sdk) {
  // Null puts a new recorder in place, so native() always has an object to return. References
  // taken from native() earlier must not be kept across this call.
  Installed() = sdk ? std::move(sdk) : std::make_shared<RecordingQuonSdk>();
}

void QUON_US_SDK::QuonLogin() {
  if (!Util::IsAndroid()) native().Login();
}

void QUON_US_SDK::QuonAutoLogin() {
  if (!Util::IsAndroid()) native().AutoLogin();
}

void QUON_US_SDK::ShowUserCenter() {
  if (!Util::IsAndroid()) native().ShowUserCenter();
}

void QUON_US_SDK::SetCRLoginOpen(bool isOpen) {
  if (!Util::IsAndroid()) native().SetCRLoginOpen(isOpen);
}

void QUON_US_SDK::Awake() {
  engine::NativeMessage::Listen(*this, IosCallMethod,
                                [](const std::string& text) { Util::CallMethod("sdktool", "iOSCall", {text}); });
}

void QUON_US_SDK::Start() {
  if (Util::IsAndroid()) return;
  native().Init(AppId);
  native().SetReceiver(gameObject()->name(), IosCallMethod);
}

}  // namespace Holmfast
