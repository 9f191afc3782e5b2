#pragma once
// Functions called for the UI events of one object, each with the object:
// set from C++ or from a script (a Lua function is taken as it is).
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "uikit/UIEventReceiver.h"

namespace uikit {

class UIEventListener : public engine::Component, public UIEventReceiver {
 public:
  // The object's listener, added when it has none.
  static UIEventListener* Get(engine::GameObject* object);

  std::function<void(engine::GameObject*)> onClick;
  std::function<void(engine::GameObject*)> onDoubleClick;
  std::function<void(engine::GameObject*, bool)> onPress;
  std::function<void(engine::GameObject*, bool)> onHover;
  std::function<void(engine::GameObject*)> onDragStart;
  std::function<void(engine::GameObject*, engine::Vector2)> onDrag;
  std::function<void(engine::GameObject*)> onDragEnd;
  // The object this one is, and the one dropped on it.
  std::function<void(engine::GameObject*, engine::GameObject*)> onDrop;

  void OnPress(bool pressed) override;
  void OnClick() override;
  void OnDoubleClick() override;
  void OnHover(bool over) override;
  void OnDragStart() override;
  void OnDrag(engine::Vector2 delta) override;
  void OnDragEnd() override;
  void OnDrop(engine::GameObject* dragged) override;
};

}  // namespace uikit
