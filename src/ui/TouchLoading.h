#pragma once
// The start-up loading screen's indicator: a progress bar, a cue text, a
// percentage text and a small running icon made of numbered sprites
// ("run1", "run2", ...). The version check and scripts update it through
// the client's last created one, TouchLoading::Instance().
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Object.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace Holmfast {

// The cues the version check shows.
struct LoadingCue {
  static constexpr const char* VerifyLocalVersion = "Verify local version";
  static constexpr const char* VersionReadFailed = "Client version information read failed";
  static constexpr const char* Restoring = "Start restoring the client to the original version";
};

class TouchLoading final : public engine::Component {
 public:
  // The current client's indicator in use.
  static engine::Ref<TouchLoading>& Instance();

  // Set in the loading screen's layout; any of them may be missing.
  engine::Ref<uikit::UILabel> m_text;
  engine::Ref<uikit::UISprite> m_progress;
  engine::Ref<uikit::UISprite> m_icon;
  engine::Ref<uikit::UILabel> m_progress_text;

  float m_timer = 0;  // seconds since the last icon frame
  std::int32_t m_iconSpIndex = 1;
  float m_iconStep = 0.1f;
  std::int32_t m_iconCount = 7;

  // pro: 0.0 to 1.0. Fills the bar, then shows the cue, then the percentage
  // (rounded down); a missing widget ends the chain there.
  void Set(float pro, const std::string& cue);

  // Set on the current indicator; nothing when there is none.
  static void Show(float pro, const std::string& cue);

 protected:
  void Awake() override;
  void Update() override;
};

}  // namespace Holmfast
