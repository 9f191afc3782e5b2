// Describes UIPopupList to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/controls/UIPopupList.h"

namespace uikit {

void RegisterUIPopupList(engine::ClassRegistry& registry) {
  auto& popup = registry.Class<UIPopupList, engine::Component>("UIPopupList");
  // The numbers are those the compiler gives Position in its declared order, Auto first;
  // reordering the enum means changing them here too.
  popup.Enum("Position", {{"Auto", 0}, {"Above", 1}, {"Below", 2}});
  popup.Field("items", &UIPopupList::items);
  popup.Field("label", &UIPopupList::label);
  popup.Field("position", &UIPopupList::position);
  popup.Field("backgroundSprite", &UIPopupList::backgroundSprite);
  popup.Field("highlightSprite", &UIPopupList::highlightSprite);
  popup.Field("backgroundColor", &UIPopupList::backgroundColor);
  popup.Field("highlightColor", &UIPopupList::highlightColor);
  popup.Field("textColor", &UIPopupList::textColor);
  popup.Field("padding", &UIPopupList::padding);
  popup.Field("onChange", &UIPopupList::onChange);
  // Writes go through SetValue instead of to the private value_. The lambda returns a copy of the
  // text, where value() itself returns a reference into the list.
  popup.Property("value", [](const UIPopupList& p) { return p.value(); }, &UIPopupList::SetValue);
  // This and highlighted have a getter alone: Open, Close and the list's own handling change them.
  popup.Property("isOpen", &UIPopupList::isOpen);
  popup.Property("highlighted", &UIPopupList::highlighted);
  popup.Method("AddItem", &UIPopupList::AddItem);
  popup.Method("Open", &UIPopupList::Open);
  popup.Method("Close", &UIPopupList::Close);
}

}  // namespace uikit
