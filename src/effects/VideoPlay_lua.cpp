// Describes VideoPlay to the class registry, for scripts and content.
#include "effects/VideoPlay.h"
#include "engine/reflect/ClassRegistry.h"

namespace Holmfast {

// Only the public instance members are registered. AddressOf and the state constants are not, so a
// script callback receives plain numbers such as 4 for finished.
void RegisterVideoPlay(engine::ClassRegistry& registry) {
  auto& c = registry.Class<VideoPlay>("VideoPlay", "Holmfast").Base<engine::Component>();
  c.Field("_isDebug", &VideoPlay::_isDebug);
  c.Field("_window", &VideoPlay::_window);
  c.Field("_mediaPlayer", &VideoPlay::_mediaPlayer);
  c.Field("_chooseBox", &VideoPlay::_chooseBox);
  c.Field("_animtion", &VideoPlay::_animtion);
  c.Field("jumpBtnAutoHideTime", &VideoPlay::jumpBtnAutoHideTime);
  // The callback is also a field, so it can be replaced without starting another video.
  c.Field("m_stateFunc", &VideoPlay::m_stateFunc);
  c.Field("_jumpBtnShowStatus", &VideoPlay::_jumpBtnShowStatus);
  c.Field("_isClickJump", &VideoPlay::_isClickJump);
  c.Method("Play", &VideoPlay::Play);
  c.Method("SwitchJumpBtmShowStatus", &VideoPlay::SwitchJumpBtmShowStatus);
  c.Method("onClickContinue", &VideoPlay::onClickContinue);
  c.Method("onClickChooseBoxYes", &VideoPlay::onClickChooseBoxYes);
  c.Method("onClickChooseBoxNo", &VideoPlay::onClickChooseBoxNo);
  // Calling this from a script hides the window and reports the end, but does not stop the player.
  c.Method("onFinished", &VideoPlay::onFinished);
  c.Method("onStarted", &VideoPlay::onStarted);
  c.Method("onErrorReceived", &VideoPlay::onErrorReceived);
  c.Method("onLoopPointReached", &VideoPlay::onLoopPointReached);
}

}  // namespace Holmfast
