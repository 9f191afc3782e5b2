#pragma once
// Util's operations for effects inside windows: binding an effect to a
// UIInvisibleWidget, showing an effect's first pose at once, material
// chores, and re-basing the depths and anchors of a window's panels.
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Material;
class Texture2D;
class Transform;
}  // namespace engine

namespace Holmfast::UtilEffects {

// Logs "指定绑定对象上没有 UIInvisibleWidget 组件" when `bindWidget` has no placeholder.
void BindEffectToWidget(engine::GameObject* bindWidget, engine::GameObject* effect);
void HandleEffectAnimator(engine::GameObject* root);
// Accepted, without effect: this host draws no Live2D models.
void BindLive2DToWidget(engine::GameObject* bindWidget, engine::GameObject* live2DObject);
void SetLive2DMaterialTexture2D(engine::GameObject* live2DObject, const std::shared_ptr<engine::Material>& material,
                                const std::shared_ptr<engine::Texture2D>& texture2D);
void SetMaterialsShaderColorA(engine::Transform* transform, const std::string& colorKey, float colora);

void CleanMaterialList();
void AddMaterial(const std::shared_ptr<engine::Material>& material);
// The materials added since the list was last taken or cleaned, in order; the list is emptied.
std::vector<std::shared_ptr<engine::Material>> GetMaterialSet();

void ResetPanelDepth(engine::GameObject* parent, int depth);
void RestTpPanelForParent(engine::GameObject* tp);
void ResetPanelAnchor(engine::GameObject* panel);

}  // namespace Holmfast::UtilEffects
