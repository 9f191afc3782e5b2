#pragma once
// A drop-down list of texts: a click on its object (a widget with a
// collider, most often a button's sprite) opens the list of its `items`,
// in a panel of its own over every other, below the object or above it,
// whichever has room (or as `position` says), moved sideways to stay on
// the screen; a list longer than the room is cut to it and can be dragged.
// A click on an item picks it: it becomes the `value`, shown in `label`,
// and onChange hears it; a click anywhere else, or on the object again,
// closes the list. While open the list takes the keyboard: Up and Down move
// the highlight, Return picks the highlighted item, Escape closes.
//
// The list is drawn with the atlas of the sprite on the popup's object: the
// `backgroundSprite` sliced behind it and the `highlightSprite` behind the
// item under the pointer or the keys; its items in the label's font and
// size, `textColor`. The value it starts with is told to nobody.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RenderMath.h"
#include "engine/reflect/Object.h"
#include "uikit/UIEventReceiver.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace uikit {

class UIPopupList : public engine::Component, public UIEventReceiver {
 public:
  enum class Position { Auto, Above, Below };

  std::vector<std::string> items;
  engine::Ref<UILabel> label;
  Position position = Position::Auto;
  std::string backgroundSprite, highlightSprite;
  engine::Color backgroundColor = engine::Color::White();
  engine::Color highlightColor{0.88f, 0.78f, 0.59f, 1};
  engine::Color textColor = engine::Color::White();
  // Around the items inside the background, and between items, in UI units.
  engine::Vector2 padding{8, 4};
  std::function<void(const std::string&)> onChange;

  const std::string& value() const { return value_; }
  void SetValue(const std::string& value);
  void AddItem(const std::string& item) { items.push_back(item); }

  bool isOpen() const { return popup_.get() != nullptr; }
  void Open();
  void Close();
  // While open: the highlighted item (-1 for none), and the panel the list is in.
  int highlighted() const { return highlighted_; }
  UIPanel* listPanel() const;

  void OnClick() override;
  void OnSelect(bool selected) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct Placement {
    float left = 0, top = 0, width = 0, height = 0;  // in the root's space
    float shown = 0;                                 // the height that fits on the screen
  };
  // Where a list of the items' width (widened to the object's) and height goes.
  Placement Place(engine::Transform& root, float width, float height) const;
  void Pick(int index);
  void Highlight(int index);
  void HandleKeys();
  engine::GameObject* Make(engine::GameObject* parent, const std::string& name, engine::Vector3 position) const;

  std::string value_;
  bool started_ = false;
  int highlighted_ = -1;
  float itemHeight_ = 0;
  engine::Ref<engine::GameObject> popup_;      // the list's root, under the UI's root
  engine::Ref<engine::GameObject> content_;    // the items' panel
  engine::Ref<UISprite> highlight_;
  std::vector<engine::Ref<engine::GameObject>> rows_;
};

}  // namespace uikit
