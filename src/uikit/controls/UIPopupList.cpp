/*
 * Shows a list of strings over the rest of the UI and puts the picked one into a value and a
 * label. Open measures the items, has Place fit the list to the screen, and builds it as objects
 * under the UI's root, which Close drops again. While the list is open this object holds the UI
 * camera's selection: Update reads keys only then, and losing it closes the list unless it went to
 * the list itself. Rows and keys both end in Highlight and Pick, and Pick goes through SetValue,
 * where onChange is told.
 */
#include "uikit/controls/UIPopupList.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/input/Input.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"
#include "uikit/input/UICamera.h"
#include "uikit/input/UICollider.h"
#include "uikit/input/UIEventListener.h"
#include "uikit/layout/UIScrollView.h"
#include "uikit/text/TextPrinter.h"

namespace uikit {
namespace {

// The transform of the UI's root above `from` (its UIRoot's, else the topmost).
engine::Transform& RootOf(engine::Transform& from) {
  engine::Transform* t = &from;
  // The topmost transform leaves the loop unchecked, as it is the answer with or without a UIRoot.
  for (; t->parent(); t = t->parent())
    if (t->gameObject()->GetComponent<UIRoot>()) return *t;
  return *t;
}

}  // namespace

void UIPopupList::Start() {
  started_ = true;
  if (UILabel* l = label.get()) l->SetText(value_);
}

// The value need not be one of the items. Setting the same one again does nothing, so picking the
// current item does not call onChange.
void UIPopupList::SetValue(const std::string& value) {
  if (value == value_) return;
  value_ = value;
  if (UILabel* l = label.get()) l->SetText(value_);
  // A value set before Start reaches the label but is not told to onChange.
  if (!started_) return;
  // Called through a copy, so that a listener can replace onChange while it runs.
  if (auto tell = onChange) tell(value_);
}

UIPanel* UIPopupList::listPanel() const {
  engine::GameObject* content = content_.get();
  return content ? content->GetComponent<UIPanel>() : nullptr;
}

void UIPopupList::OnClick() { isOpen() ? Close() : Open(); }

void UIPopupList::OnSelect(bool selected) {
  if (selected || !isOpen()) return;
  // A press on the list itself keeps the keyboard here; one anywhere else closes it.
  engine::GameObject* now = UICamera::selectedObject();
  if (now && now->transform().IsChildOf(&popup_.get()->transform()))
    UICamera::SetSelectedObject(gameObject());
  else
    Close();
}

// The list hangs under the root, not under this object, so disabling this one would not take it
// away.
void UIPopupList::OnDisable() { Close(); }

engine::GameObject* UIPopupList::Make(engine::GameObject* parent, const std::string& name,
                                      engine::Vector3 position) const {
  engine::GameObject* object = engine::GameObject::Create(name);
  object->layer = gameObject()->layer;
  object->transform().SetParent(&parent->transform(), false);
  object->transform().localPosition = position;
  return object;
}

// The result's top is the y of the list's upper edge, with y growing upwards, and shown is how
// much of the height fits. In Auto, a list 400 high with 120 below and 300 above opens upwards
// with 300 shown; one 100 high opens downwards whole.
UIPopupList::Placement UIPopupList::Place(engine::Transform& root, float width, float height) const {
    // The object's rectangle, and the screen's, in the root's space.
  float left = 0, right = 0, bottom = 0, top = 0;
  if (const UIWidget* own = GetComponent<UIWidget>()) {
    const auto corners = own->worldCorners();
    // Two opposite corners give the rectangle; min and max put them in order whichever way the
    // root's space turns them.
    const engine::Vector3 a = root.InverseTransformPoint(corners[0]), b = root.InverseTransformPoint(corners[2]);
    left = std::min(a.x, b.x), right = std::max(a.x, b.x), bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
  } else {
    const engine::Vector3 at = root.InverseTransformPoint(transform().position());
    left = right = at.x, bottom = top = at.y;
  }
  // At least as wide as the object.
  width = std::max(width, std::round(right - left));
  Placement p{0, 0, width, height, height};
  const UICamera* camera = UICamera::current();
  // With no camera there are no screen edges to fit to: the list keeps its full height, and Auto
  // means below.
  if (!camera) {
    p.left = left;
    p.top = position == Position::Above ? top + height : bottom;
    return p;
  }
  const engine::Vector3 lowest = root.InverseTransformPoint(camera->ScreenToWorld({0, 0}));
  const engine::Vector3 highest = root.InverseTransformPoint(
      camera->ScreenToWorld({static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())}));
  const float below = bottom - lowest.y, above = highest.y - top;
  const bool down = position == Position::Below ||
                    (position == Position::Auto && (height <= below || below >= above));
  // At least one item's height is shown, even where the object stands at or past the screen's
  // edge. The inner min keeps the lower bound from passing the upper, which std::clamp requires.
  p.shown = std::clamp(down ? below : above, std::min(itemHeight_, height), height);
  p.top = down ? bottom : top + p.shown;
  // Pushed left to end at the screen's right edge: with that at 400, a list 200 wide wanted at 300
  // starts at 200. The max comes last, so a list wider than the screen keeps its left side in
  // view.
  p.left = std::max(std::min(left, highest.x - width), lowest.x);
  return p;
}

void UIPopupList::Open() {
  if (isOpen() || items.empty() || !gameObject()) return;
  engine::Transform& root = RootOf(transform());
  UILabel* l = label.get();
  const std::shared_ptr<Font> font = l ? l->font() : nullptr;
  const int fontSize = l ? l->fontSize() : 16;
  // Set before Place, which reads it; Highlight later finds the rows by it too.
  itemHeight_ = fontSize + padding.y;
  PrintSettings measure;
  measure.font = font.get();
  measure.fontSize = fontSize;
  // Measured without markup, as the rows' labels show it, so that the width fits the text as it
  // appears.
  measure.encoding = false;
  float textWidth = 0;
  for (const std::string& item : items) textWidth = std::max(textWidth, TextPrinter::CalculatePrintedSize(item, measure).x);
  // Half of padding.y goes above the first item and half below the last: three items of 20 with a
  // padding of 4 make 64.
  const float height = static_cast<float>(items.size()) * itemHeight_ + padding.y;
  const Placement at = Place(root, std::ceil(textWidth) + 2 * padding.x, height);
  const float width = at.width;

  // Over every panel there is: the background in one panel, the items in one above it.
  int depth = 0;
  for (const UIPanel* p : UIPanel::list()) depth = std::max(depth, p->depth());
  // The popup's origin is the list's top left corner, so what is inside runs right from 0 and down
  // from 0 into negative y.
  engine::GameObject* popup = Make(root.gameObject(), gameObject()->name() + " list", {at.left, at.top, 0});
  popup_ = engine::Ref<engine::GameObject>(popup);
  popup->AddComponent<UIPanel>()->SetDepth(depth + 1);
  engine::GameObject* back = Make(popup, "background", {width / 2, -at.shown / 2, 0});
  // The atlas comes from this object's own sprite; without one the list has neither background nor
  // highlight sprite, but its rows still work.
  const auto* sprite = GetComponent<UISprite>();
  const std::shared_ptr<UIAtlas> atlas = sprite ? sprite->atlas() : nullptr;
  if (atlas && !backgroundSprite.empty()) {
    auto* bg = back->AddComponent<UISprite>();
    bg->SetAtlas(atlas);
    bg->SetSpriteName(backgroundSprite);
    bg->SetType(UISprite::Type::Sliced);
    bg->SetDimensions(static_cast<int>(width), static_cast<int>(std::lround(at.shown)));
    bg->SetColor(backgroundColor);
  }
  // It catches the presses between the items, so that they do not close the list.
  back->AddComponent<UICollider>()->size = {width, at.shown, 0};

  engine::GameObject* content = Make(popup, "items", {});
  content_ = engine::Ref<engine::GameObject>(content);
  auto* panel = content->AddComponent<UIPanel>();
  panel->SetDepth(depth + 2);
  // Place cut the list to the room there is, so the items are clipped to the shown part and made
  // to scroll.
  const bool scrolls = at.shown < height;
  if (scrolls) {
    panel->SetClipping(UIPanel::Clipping::SoftClip);
    panel->SetClipRange({width / 2, -at.shown / 2, width, at.shown});
    panel->SetClipSoftness({0, 0});
    content->AddComponent<UIScrollView>()->movement = UIScrollView::Movement::Vertical;
  }
  if (atlas && !highlightSprite.empty()) {
    auto* h = Make(content, "highlight", {})->AddComponent<UISprite>();
    h->SetAtlas(atlas);
    h->SetSpriteName(highlightSprite);
    h->SetType(UISprite::Type::Sliced);
    h->SetDimensions(static_cast<int>(width - padding.x), static_cast<int>(std::lround(itemHeight_)));
    h->SetColor(highlightColor);
    // Above the panel's default and below the labels' 2, so the text stays readable over it.
    h->SetDepth(1);
    highlight_ = engine::Ref<UISprite>(h);
  }
  rows_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The row's middle, as its label is pivoted at the left centre: with items of 20 and a padding
    // of 4, row 0 is at -12 and row 2 at -52.
    const float middle = -(padding.y / 2 + itemHeight_ * (static_cast<float>(i) + 0.5f));
    engine::GameObject* row = Make(content, "item " + std::to_string(i), {padding.x, middle, 0});
    auto* text = row->AddComponent<UILabel>();
    text->SetSupportEncoding(false);
    text->SetFont(font);
    text->SetFontSize(fontSize);
    text->SetPivot(UIWidget::Pivot::Left);
    text->SetOverflowMethod(UILabel::Overflow::ClampContent);
    text->SetDimensions(static_cast<int>(width - 2 * padding.x), static_cast<int>(std::lround(itemHeight_)));
    text->SetColor(textColor);
    text->SetDepth(2);
    text->SetText(items[i]);
    row->AddComponent<UICollider>();
    UIEventListener* listener = UIEventListener::Get(row);
    const int index = static_cast<int>(i);
    listener->onClick = [this, index](engine::GameObject*) { Pick(index); };
    listener->onHover = [this, index](engine::GameObject*, bool over) {
      if (over) Highlight(index);
    };
    if (scrolls) row->AddComponent<UIDragScrollView>();
    rows_.emplace_back(row);
  }
  const auto current = std::find(items.begin(), items.end(), value_);
  // A value not among the items highlights none; among duplicates the first is taken.
  Highlight(current == items.end() ? -1 : static_cast<int>(current - items.begin()));
  UICamera::SetSelectedObject(gameObject());
}

void UIPopupList::Close() {
  engine::GameObject* popup = popup_.get();
  if (!popup) return;
  // The references are cleared before the object is touched, so a call back into Close finds
  // nothing left to do.
  popup_ = nullptr;
  content_ = nullptr;
  highlight_ = nullptr;
  rows_.clear();
  highlighted_ = -1;
  popup->SetActive(false);  // gone from the pointer at once
  engine::GameObject::Destroy(popup);
}

// Return with nothing highlighted passes -1, which leaves the list open.
void UIPopupList::Pick(int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const std::string picked = items[index];
  // Closed before the value is told, so a listener may open the list again without this closing
  // it.
  Close();
  SetValue(picked);
}

void UIPopupList::Highlight(int index) {
  highlighted_ = index;
  UISprite* h = highlight_.get();
  if (h) h->SetEnabled(index >= 0);
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  const float top = -(padding.y / 2 + itemHeight_ * static_cast<float>(index)), bottom = top - itemHeight_;
  // The sprite was made padding.x narrower than the list; adding it back gives the list's width,
  // whose half centres the sprite. A list of 200 with a padding of 10 has a sprite of 190 at 100.
  const float width = static_cast<float>(h ? h->width() : 0) + padding.x;
  if (h) h->transform().localPosition = {width / 2, (top + bottom) / 2, 0};
  // Keys move the highlight out of a cut list's sight: it scrolls after it.
  UIPanel* panel = listPanel();
  auto* view = content_.get() ? content_.get()->GetComponent<UIScrollView>() : nullptr;
  if (!panel || !view) return;
  const engine::Vector4 r = panel->finalClipRegion();
  const float shownTop = r.y + r.w / 2, shownBottom = r.y - r.w / 2;
  if (top > shownTop) view->MoveRelative({0, shownTop - top, 0});
  // With the shown part ending at -44 and the item at -62, the content moves up by 18, just enough
  // to show it.
  if (bottom < shownBottom) view->MoveRelative({0, shownBottom - bottom, 0});
}

void UIPopupList::HandleKeys() {
  const int last = static_cast<int>(items.size()) - 1;
  for (const engine::Keystroke& k : engine::Input::keystrokes()) {
    // Checked for each key, since an earlier one in the same frame may have closed the list.
    if (!isOpen()) return;
    switch (k.key) {
      // With nothing highlighted Up starts at the last item and Down at the first, as -1 + 1 is 0;
      // neither wraps round at the ends.
      case engine::KeyCode::UpArrow: Highlight(highlighted_ < 0 ? last : std::max(highlighted_ - 1, 0)); break;
      case engine::KeyCode::DownArrow: Highlight(std::min(highlighted_ + 1, last)); break;
      case engine::KeyCode::Return: Pick(highlighted_); break;
      case engine::KeyCode::Escape: Close(); break;
      default: break;
    }
  }
}

void UIPopupList::Update() {
  if (isOpen() && UICamera::selectedObject() == gameObject()) HandleKeys();
}

}  // namespace uikit
