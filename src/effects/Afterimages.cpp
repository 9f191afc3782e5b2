/*
 * Shadows collects the skinned renderers below its object once, then, as the object moves, bakes
 * each one's current pose into a separate object with its own mesh and material. A GhostItem on
 * that object lowers the material's alpha every frame and destroys the object when its time is up.
 * Both sides use game time, so the trail slows and stops with it.
 */
#include "effects/Afterimages.h"

#include "effects/EffectShaders.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"

namespace Holmfast {
namespace {

void CollectActiveSkinned(engine::Transform& at, std::vector<engine::Ref<engine::SkinnedMeshRenderer>>& out) {
  // An inactive object ends the descent, so its whole subtree is left out.
  if (!at.gameObject()->activeInHierarchy()) return;
  for (auto& component : at.gameObject()->components())
    if (auto* skinned = dynamic_cast<engine::SkinnedMeshRenderer*>(component.get()); skinned && skinned->IsAlive())
      out.emplace_back(skinned);
  for (int i = 0; i < at.childCount(); ++i) CollectActiveSkinned(*at.GetChild(i), out);
}

}  // namespace

void GhostItem::Update() {
  // Subtracts as doubles and narrows only the small difference, which keeps its precision when the
  // game time is large.
  tempTime = static_cast<float>(deleteTime - engine::Time::time());
  if (tempTime <= 0) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  engine::MeshRenderer* renderer = meshRenderer.get();
  // The duration check also guards the division below.
  if (!renderer || !renderer->sharedMaterial() || duration <= 0) return;
  engine::Material& material = *renderer->sharedMaterial();
  engine::Color c = material.GetColor("_Color");
  // With duration 2 and 0.5 s left the factor is 0.25, applied to an alpha that earlier frames
  // have already lowered.
  c.a *= tempTime / duration;
  material.SetColor("_Color", c);
}

void Shadows::Start() {
  smRender.clear();
  CollectActiveSkinned(transform(), smRender);
  // Registration comes first so that Find can see the shader.
  RegisterDefaultShaders();
  ghostShader = engine::Shader::Find(kShadowShader);
}

void Shadows::Update() {
  const engine::Vector3 position = transform().position();
  if (position == lastPos) return;
  // Stored even when the interval below has not passed: a move 0.05 s after the last ghost, with
  // creatTime 0.1, leaves none unless the object moves again later.
  lastPos = position;
  const double now = engine::Time::time();
  if (now - lastTime < creatTime) return;
  lastTime = now;
  for (auto& ref : smRender)
    if (engine::SkinnedMeshRenderer* skinned = ref.get()) LeaveGhost(*skinned, now);
}

void Shadows::LeaveGhost(engine::SkinnedMeshRenderer& skinned, double now) {
  auto mesh = std::make_shared<engine::Mesh>();
  skinned.BakeMesh(*mesh);
  // Each ghost needs its own copy, because GhostItem changes the alpha of the shared material,
  // which would otherwise fade the source model too.
  auto material = skinned.sharedMaterial() ? std::make_shared<engine::Material>(*skinned.sharedMaterial())
                                           : std::make_shared<engine::Material>(ghostShader);
  if (ghostShader) material->SetShader(ghostShader);
  material->SetColor("_Color", color);

  engine::GameObject* ghost = engine::GameObject::Create(skinned.gameObject()->name() + " afterimage");
  ghost->layer = skinned.gameObject()->layer;
  auto* renderer = ghost->AddComponent<engine::MeshRenderer>();
  renderer->mesh = std::move(mesh);
  renderer->SetSharedMaterial(std::move(material));
  auto* item = ghost->AddComponent<GhostItem>();
  item->duration = lifeTime;
  item->deleteTime = now + lifeTime;
  item->meshRenderer = renderer;
  engine::Transform& from = skinned.transform();
  ghost->transform().localScale = from.localScale;
  ghost->transform().SetPosition(from.position());
  ghost->transform().SetRotation(from.rotation());
}

}  // namespace Holmfast
