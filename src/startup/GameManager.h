#pragma once
// The lifecycle manager of the host object: sets up the screen and the
// frame loop, runs the version check, hands over to the script host, and
// forwards the application's focus and quit events to the scripts.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "host/Base.h"
#include "patch/VersionCheck.h"

namespace Holmfast {

// The record of the client cache file "clientcatch/main.json".
struct ClientCache {
  std::int32_t resolution = 0;
};

class GameManager final : public Manager {
 public:
  // This client's game manager, once it is initialised.
  static engine::Ref<GameManager>& Instance();
  // Whether this client's application has the focus.
  static bool& app_active();
  // The client cache's record, as checkResolution last read it.
  static ClientCache& data();

  void Init();
  static bool IsAndroid64bit() { return sizeof(void*) == 8; }

  // Runs `complate` once a version record is in force; never if the check fails.
  engine::Routine CheckClientVersion(std::function<void()> complate);
  static void LoadVersionForResearchPlatform();
  static void LoadTestExtranetVersionCfg();
  void RestoreClient();
  // Reads the wanted render height from the client cache
  // "clientcatch/main.json" in the data directory and fits the screen to it
  // (Util::FixScreen). Ends quietly without the file; an unreadable one logs
  // the parser's message. Nothing in the client starts it.
  static engine::Routine checkResolution();
  // The version check's stages on the start screen's loading indicator.
  static void ShowOnLoadingIndicator(VersionCheckStage stage);

 protected:
  void Awake() override;
  void Update() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  void OnVersionChecked();
  // The script state has run the runtime's base script and "game.lua".
  bool ScriptsStarted();

  std::string mainType_;
  std::int32_t param1_ = 0;
  std::int32_t param2_ = 0;
};

}  // namespace Holmfast
