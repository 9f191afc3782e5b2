#pragma once
// The publisher's iOS account SDK: login, automatic login, the user centre
// and the login switch; its native answers come back as texts for the
// script function "sdktool.iOSCall". On Android every operation does nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Holmfast {

// The publisher's native SDK, as an iOS build links it in.
class QuonNativeSdk {
 public:
  virtual ~QuonNativeSdk() = default;
  virtual void Init(const std::string& appId) = 0;
  // Native answers go to NativeMessage::Send(objectName, functionName, text).
  virtual void SetReceiver(const std::string& objectName, const std::string& functionName) = 0;
  virtual void Login() = 0;
  virtual void AutoLogin() = 0;
  virtual void ShowUserCenter() = 0;
  virtual void SetCRLoginOpen(bool isOpen) = 0;
};

// Where there is no such SDK: each call is logged ("QUON_US_SDK Login") and kept.
class RecordingQuonSdk final : public QuonNativeSdk {
 public:
  void Init(const std::string& appId) override { Note("Init " + appId); }
  void SetReceiver(const std::string& objectName, const std::string& functionName) override {
    Note("SetReceiver " + objectName + " " + functionName);
  }
  void Login() override { Note("Login"); }
  void AutoLogin() override { Note("AutoLogin"); }
  void ShowUserCenter() override { Note("ShowUserCenter"); }
  void SetCRLoginOpen(bool isOpen) override { Note(std::string("SetCRLoginOpen ") + (isOpen ? "true" : "false")); }

  const std::vector<std::string>& calls() const { return calls_; }

 private:
  void Note(std::string call);
  std::vector<std::string> calls_;
};

class QUON_US_SDK final : public engine::Component {
 public:
  static constexpr const char* IosCallMethod = "iOSCall";
  // The application's id with the publisher, fixed when it is built.
  static constexpr const char* AppId = "";

  // The current client's SDK in use: the one installed, else a RecordingQuonSdk.
  static QuonNativeSdk& native();
  static void SetNative(std::shared_ptr<QuonNativeSdk> sdk);

  static void QuonLogin();
  static void QuonAutoLogin();
  static void ShowUserCenter();
  static void SetCRLoginOpen(bool isOpen);

 protected:
  void Awake() override;
  // The SDK's set-up with the application id, and where its answers go.
  void Start() override;
};

}  // namespace Holmfast
