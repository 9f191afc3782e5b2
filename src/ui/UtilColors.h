#pragma once
// Util's operations over every widget below an object: gray a window (its
// sprites and textures by shader, its labels by luminance) and recolour
// its sprites, textures or labels.
#include "engine/core/RenderMath.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Holmfast::UtilColors {

void SetGameObjectGray(engine::GameObject* go, bool gray, bool includeInactive);
void SetUiSpriteColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive);
void SetUiTextureColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive);
void SetUiLabelColorChildren(engine::Transform* transform, engine::Color color, bool includeInactive);

}  // namespace Holmfast::UtilColors
