/*
 * Applies one setting to the widgets found below an object: a shader or colour type when graying,
 * a colour when recolouring. The exported functions differ mainly in the widget class they search
 * for, and a null object or transform leaves everything untouched.
 */
#include "ui/UtilColors.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "uikit/UISprite.h"
#include "uikit/UITexture.h"
#include "uikit/text/UILabel.h"

namespace Holmfast::UtilColors {
namespace {

template <class W>
std::vector<W*> Below(engine::GameObject& object, bool includeInactive) {
  std::vector<W*> widgets;
  object.GetComponentsInChildren<W>(widgets, includeInactive);
  return widgets;
}

template <class W>
void Recolour(engine::Transform* transform, engine::Color color, bool includeInactive) {
  if (!transform) return;
  // One colour, alpha included, is passed to each widget, so differences between them are not
  // kept.
  for (W* w : Below<W>(*transform->gameObject(), includeInactive)) w->SetColor(color);
}

}  // namespace

void SetGameObjectGray(engine::GameObject* go, bool gray, bool includeInactive) {
  if (!go) return;
  // The same 1 or 0 serves as shader type for textures and sprites and as colour type for labels,
  // so ungraying writes type 0 instead of restoring an earlier type.
  const int type = gray ? 1 : 0;
  for (auto* t : Below<uikit::UITexture>(*go, includeInactive)) t->SetShaderType(type);
  for (auto* s : Below<uikit::UISprite>(*go, includeInactive)) s->SetShaderType(type);
  for (auto* l : Below<uikit::UILabel>(*go, includeInactive)) l->SetColorType(type);
}

void SetUiSpriteColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive) {
  Recolour<uikit::UISprite>(transform, color, includeInactive);
}
void SetUiTextureColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive) {
  Recolour<uikit::UITexture>(transform, color, includeInactive);
}
void SetUiLabelColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive) {
  Recolour<uikit::UILabel>(transform, color, includeInactive);
}

}  // namespace Holmfast::UtilColors
