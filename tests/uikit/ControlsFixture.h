#pragma once
// The controls as a game screen builds them, over the UI fixture's root,
// camera and panel (a UI unit a screen pixel, the origin at the centre):
// widgets are plain tinted boxes of one white sprite, so that the pixel
// tests can tell the parts apart by colour.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/InputRecording.h"
#include "uikit/UISprite.h"
#include "uikit/UiFixture.h"
#include "uikit/controls/UIInput.h"
#include "uikit/controls/UIPopupList.h"
#include "uikit/controls/UIProgressBar.h"
#include "uikit/controls/UIScrollBar.h"
#include "uikit/controls/UISlider.h"
#include "uikit/controls/UIToggle.h"
#include "uikit/layout/UIScrollView.h"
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

// A bar of `Bar` (UIProgressBar, UISlider): a gray track the size of the
// bar, taking the pointer, with a green foreground over it (a Filled sprite
// or a plain one to stretch) and a blue thumb.
template <class Bar>
Bar* MakeBar(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& atlas, const std::string& name,
             engine::Vector3 position, int width, int height, bool filled = false) {
  engine::GameObject* object = Object(parent, name, position);
  Box(object, atlas, width, height, 1, kGray);
  object->AddComponent<uikit::UICollider>();
  auto* bar = object->AddComponent<Bar>();
  uikit::UISprite* fill = Box(Object(object, "fill"), atlas, width, height, 2, kGreen);
  if (filled) {
    fill->SetType(uikit::UISprite::Type::Filled);
    fill->SetFillDirection(width > height ? uikit::UISprite::FillDirection::Horizontal
                                          : uikit::UISprite::FillDirection::Vertical);
  }
  bar->SetForeground(fill);
  bar->thumb = engine::Ref<engine::GameObject>(Object(object, "thumb"));
  Box(bar->thumb.get(), atlas, 4, 4, 3, kBlue);
  return bar;
}

// A list that scrolls down: a 100x100 clipping panel at `position` with a
// UIScrollView, ten rows of 100x40 in it (400 high, from its top edge), and
// a vertical scroll bar right of it: a 10x100 gray track with a white handle.
struct ScrolledList {
  uikit::UIScrollView* view;
  uikit::UIScrollBar* bar;
};
inline ScrolledList MakeScrolledList(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& atlas,
                                     engine::Vector3 position) {
  engine::GameObject* list = Object(parent, "list", position);
  auto* panel = list->AddComponent<uikit::UIPanel>();
  panel->SetDepth(1);
  panel->SetClipping(uikit::UIPanel::Clipping::SoftClip);
  panel->SetClipRange({0, 0, 100, 100});
  panel->SetClipSoftness({0, 0});
  auto* view = list->AddComponent<uikit::UIScrollView>();
  view->dragEffect = uikit::UIScrollView::DragEffect::None;
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* row = Object(list, "row" + std::to_string(i), {0, 30.0f - 40 * i, 0});
    Box(row, atlas, 100, 40, 1, i % 2 ? kGray : kGreen);
    row->AddComponent<uikit::UICollider>();
    row->AddComponent<uikit::UIDragScrollView>();
  }
  engine::GameObject* track = Object(parent, "scrollbar", {position.x + 60, position.y, 0});
  Box(track, atlas, 10, 100, 1, kGray);
  track->AddComponent<uikit::UICollider>();
  auto* bar = track->AddComponent<uikit::UIScrollBar>();
  bar->fillDirection = uikit::UIProgressBar::FillDirection::TopToBottom;
  bar->SetForeground(Box(Object(track, "handle"), atlas, 10, 100, 2, kWhite));
  bar->scrollView = engine::Ref<uikit::UIScrollView>(view);
  return {view, bar};
}

// A text field: a gray box `width` wide and 20 high that takes the pointer,
// its label (white, `fontSize`) 5 units in from the left, pivot Left.
inline uikit::UIInput* Field(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& atlas,
                             const std::shared_ptr<uikit::Font>& font, const std::string& name,
                             engine::Vector3 position, int width, int fontSize = 10, int lines = 1) {
  engine::GameObject* object = Object(parent, name, position);
  Box(object, atlas, width, fontSize * lines + 10, 1, kGray);
  object->AddComponent<uikit::UICollider>();
  auto* input = object->AddComponent<uikit::UIInput>();
  auto* label = Object(object, "label", {-width / 2.0f + 5, 0, 0})->AddComponent<uikit::UILabel>();
  label->SetFont(font);
  label->SetFontSize(fontSize);
  label->SetPivot(uikit::UIWidget::Pivot::Left);
  label->SetDimensions(width - 10, fontSize * lines);
  label->SetDepth(2);
  input->label = engine::Ref<uikit::UILabel>(label);
  input->SetMultiLine(lines > 1);
  return input;
}

// A drop-down list: a gray box `width` x 20 that takes the pointer, its
// label (pivot Left, `fontSize`) showing the value; the list's background
// in gray, its highlight blue, its items white.
inline uikit::UIPopupList* Popup(engine::GameObject* parent, const std::shared_ptr<uikit::UIAtlas>& atlas,
                                 const std::shared_ptr<uikit::Font>& font, const std::string& name,
                                 engine::Vector3 position, std::vector<std::string> items, int fontSize = 10,
                                 int width = 100) {
  engine::GameObject* object = Object(parent, name, position);
  Box(object, atlas, width, 20, 1, kGray);
  object->AddComponent<uikit::UICollider>();
  auto* popup = object->AddComponent<uikit::UIPopupList>();
  auto* label = Object(object, "label", {-width / 2.0f + 5, 0, 0})->AddComponent<uikit::UILabel>();
  label->SetFont(font);
  label->SetFontSize(fontSize);
  label->SetPivot(uikit::UIWidget::Pivot::Left);
  label->SetDimensions(width - 10, fontSize);
  label->SetDepth(2);
  popup->label = engine::Ref<uikit::UILabel>(label);
  popup->items = std::move(items);
  popup->backgroundSprite = popup->highlightSprite = "box";
  popup->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
  popup->highlightColor = kBlue;
  return popup;
}

class ControlsFixture : public ui_test::UiFixture {
 protected:
  ControlsFixture() { atlas = OneSpriteAtlas("atlas"); }

  // Plays a recording (engine/input/InputRecording.h) back as the player
  // does, its frames counted from 1 here: each frame's events, then the
  // frame stepped by its recorded time (a thirtieth without one), then
  // `after(frame)`.
  void Replay(const std::string& recording, std::int64_t frames,
              const std::function<void(std::int64_t)>& after = nullptr) {
    std::string error;
    auto replay = engine::InputReplay::Parse(recording, "replay.rec", error);
    ASSERT_TRUE(replay) << error;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
      for (const auto& recorded : replay->EventsOf(frame)) engine::Input::Inject(recorded.event);
      Frame(replay->FrameTime(frame).value_or(1.0 / 30));
      if (after) after(frame);
    }
  }
};

}  // namespace controls_test
