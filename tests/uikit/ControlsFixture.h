#pragma once
// The controls as a game screen builds them, over the UI fixture's root,
// camera and panel (a UI unit a screen pixel, the origin at the centre):
// widgets are plain tinted boxes of one white sprite, so that the pixel
// tests can tell the parts apart by colour.
#include <string>

#include "engine/core/GameObject.h"
#include "uikit/UISprite.h"
#include "uikit/UiFixture.h"
#include "uikit/controls/UIToggle.h"
#include "uikit/input/UICollider.h"

namespace controls_test {

inline engine::GameObject* Object(engine::GameObject* parent, const std::string& name, engine::Vector3 position = {}) {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->layer = ui_test::kUiLayer;
  object->transform().SetParent(&parent->transform(), false);
  object->transform().localPosition = position;
  return object;
}

inline uikit::UISprite* Box(engine::GameObject* object, const std::shared_ptr<uikit::UIAtlas>& atlas, int width,
                            int height, int depth, engine::Color color) {
  auto* sprite = object->AddComponent<uikit::UISprite>();
  sprite->SetAtlas(atlas);
  sprite->SetSpriteName("box");
  sprite->SetDimensions(width, height);
  sprite->SetDepth(depth);
  sprite->SetColor(color);
  return sprite;
}

inline const engine::Color kGray{0.25f, 0.25f, 0.25f, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1},
    kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};

// A gray 20x20 box that takes the pointer, with a green 10x10 check mark.
inline uikit::UIToggle* Toggle(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& atlas,
                               const std::string& name, engine::Vector3 position, int group = 0) {
  engine::GameObject* object = Object(parent, name, position);
  Box(object, atlas, 20, 20, 1, kGray);
  object->AddComponent<uikit::UICollider>();
  auto* toggle = object->AddComponent<uikit::UIToggle>();
  toggle->group = group;
  toggle->checkmark = engine::Ref<uikit::UIWidget>(Box(Object(object, "mark"), atlas, 10, 10, 2, kGreen));
  return toggle;
}

class ControlsFixture : public ui_test::UiFixture {
 protected:
  ControlsFixture() { atlas = OneSpriteAtlas("atlas"); }
};

}  // namespace controls_test
