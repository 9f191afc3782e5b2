/*
 * Places effects among a window's widgets, fades materials and shifts panel depths. Binding hands
 * the effect's BindRenderQueueToWidget a placeholder widget and a freshly gathered renderer list,
 * then enables it. Collected materials live in the client context: AddMaterial fills the list, and
 * GetMaterialSet hands it over and leaves it empty. Both depth functions end in RebasePanels and
 * differ in where the depth comes from.
 */
#include "ui/UtilEffects.h"

#include "engine/anim/Animator.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "ui/BindRenderQueueToWidget.h"
#include "ui/UIInvisibleWidget.h"
#include "uikit/UIPanel.h"

namespace Holmfast::UtilEffects {
namespace {

// The materials a client's scripts collect.
struct CollectedMaterials {
  std::vector<std::shared_ptr<engine::Material>> m_materialSet;
};

// Looked up on each call, so the list follows whichever client is current; a reference kept across
// a change of client would still point at the earlier one's list.
std::vector<std::shared_ptr<engine::Material>>& MaterialSet() {
  return engine::ClientContext::Current().Get<CollectedMaterials>().m_materialSet;
}

template <class T>
std::vector<T*> Below(const engine::GameObject& root, bool includeInactive) {
  std::vector<T*> found;
  root.GetComponentsInChildren<T>(found, includeInactive);
  return found;
}

void RebasePanels(const engine::GameObject& parent, int depth) {
  // Inactive panels are included, so one shown later already has its offset.
  for (uikit::UIPanel* panel : Below<uikit::UIPanel>(parent, true)) {
    panel->depth();  // captures the authored depth
    panel->SetAddDepth(depth);
  }
}

}  // namespace

void BindEffectToWidget(engine::GameObject* bindWidget, engine::GameObject* effect) {
  if (!bindWidget || !effect) return;
  auto* placeholder = bindWidget->GetComponent<UIInvisibleWidget>();
  if (!placeholder) {
    engine::Log::Error("指定绑定对象上没有 UIInvisibleWidget 组件");
    return;
  }
  placeholder->Show();
  // A binder from an earlier call is reused, so binding again retargets it; its list is cleared
  // because the renderers are gathered anew below.
  auto* bind = effect->GetComponent<BindRenderQueueToWidget>();
  if (!bind) bind = effect->AddComponent<BindRenderQueueToWidget>();
  bind->BindTarget = placeholder;
  bind->ClearRendererList();
  // Whatever order or layer the effect was made with, the queue alone places it among the widgets.
  auto add = [bind](engine::Renderer* renderer) {
    renderer->sortingLayerName = "Default";
    renderer->sortingOrder = 0;
    bind->AddRendererList(renderer);
  };
  // Inactive children are gathered too, so a part of the effect switched on later is already
  // listed.
  for (auto* r : Below<engine::ParticleSystem>(*effect, true)) add(r);
  for (auto* r : Below<engine::TrailRenderer>(*effect, true)) add(r);
  for (auto* r : Below<engine::MeshRenderer>(*effect, true)) add(r);
  bind->BindEnable();
  bind->CheckCopyMaterials();
}

void HandleEffectAnimator(engine::GameObject* root) {
  if (!root) return;
  // A step of 0 applies the current pose without advancing time. The search leaves out inactive
  // objects, the inner test disabled animators.
  for (engine::Animator* animator : Below<engine::Animator>(*root, false))
    if (animator->isActiveAndEnabled()) animator->Evaluate(0);
}

void BindLive2DToWidget(engine::GameObject*, engine::GameObject*) {}

void SetLive2DMaterialTexture2D(engine::GameObject*, const std::shared_ptr<engine::Material>&,
                                const std::shared_ptr<engine::Texture2D>&) {}

void SetMaterialsShaderColorA(engine::Transform* transform, const std::string& colorKey, float colora) {
  if (!transform) return;
  for (engine::SkinnedMeshRenderer* renderer : Below<engine::SkinnedMeshRenderer>(*transform->gameObject(), false))
    for (const auto& material : renderer->materials()) {
      if (!material) continue;
      // Reading the colour first keeps red, green and blue: with colora 0.5, (1, 0.2, 0, 1)
      // becomes (1, 0.2, 0, 0.5).
      engine::Color color = material->GetColor(colorKey);
      color.a = colora;
      material->SetColor(colorKey, color);
    }
}

void CleanMaterialList() { MaterialSet().clear(); }

// Neither null nor repeats are filtered: a material added twice is listed twice.
void AddMaterial(const std::shared_ptr<engine::Material>& material) { MaterialSet().push_back(material); }

std::vector<std::shared_ptr<engine::Material>> GetMaterialSet() {
  // The swap takes the entries without copying them, and a second call straight after returns an
  // empty vector.
  std::vector<std::shared_ptr<engine::Material>> taken;
  taken.swap(MaterialSet());
  return taken;
}

void ResetPanelDepth(engine::GameObject* parent, int depth) {
  if (parent) RebasePanels(*parent, depth);
}

void RestTpPanelForParent(engine::GameObject* tp) {
  if (!tp || !tp->transform().parent()) return;
  // Nearest at or above the parent, enabled or not: the window the template now hangs in.
  for (const engine::Transform* t = tp->transform().parent(); t; t = t->parent())
    if (auto* panel = t->gameObject()->GetComponent<uikit::UIPanel>()) {
      // If that panel's depth is 30, the template's panels get 30 as their added depth. With no
      // panel up the chain, nothing changes.
      RebasePanels(*tp, panel->depth());
      return;
    }
}

void ResetPanelAnchor(engine::GameObject* panel) {
  if (!panel) return;
  for (uikit::UIWidget* widget : Below<uikit::UIWidget>(*panel, false)) widget->UpdateAnchors();
}

}  // namespace Holmfast::UtilEffects
