// Describes UIEventListener to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/input/UIEventListener.h"

namespace uikit {

void RegisterUIEventListener(engine::ClassRegistry& registry) {
  auto& listener = registry.Class<UIEventListener, engine::Component>("UIEventListener");
  // Static, so a script can ask for an object's listener before it has one.
  listener.Static("Get", &UIEventListener::Get);
  // These are the very members the C++ event methods copy and call, so a script and C++ code that
  // set the same event replace each other's function.
  listener.Field("onClick", &UIEventListener::onClick);
  listener.Field("onDoubleClick", &UIEventListener::onDoubleClick);
  listener.Field("onPress", &UIEventListener::onPress);
  listener.Field("onHover", &UIEventListener::onHover);
  listener.Field("onDragStart", &UIEventListener::onDragStart);
  listener.Field("onDrag", &UIEventListener::onDrag);
  listener.Field("onDragEnd", &UIEventListener::onDragEnd);
  listener.Field("onDrop", &UIEventListener::onDrop);
}

}  // namespace uikit
