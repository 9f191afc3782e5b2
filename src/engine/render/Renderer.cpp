/*
 * Keeps the current client's list of enabled renderers and gives a renderer its own material
 * copies on demand. OnEnable and OnDisable maintain the list that enabledRenderers hands out. The
 * material setters and getters share sharedMaterials_ and instances_, whose raw pointers mark
 * which slots already hold a copy.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
namespace {

struct EnabledRenderers {
  std::vector<Renderer*> value;
};

std::vector<Renderer*>& Enabled() { return ClientContext::Current().Get<EnabledRenderers>().value; }

}  // namespace

const std::vector<Renderer*>& Renderer::enabledRenderers() { return Enabled(); }
void Renderer::OnEnable() { Enabled().push_back(this); }
void Renderer::OnDisable() { std::erase(Enabled(), this); }

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  sharedMaterials_ = std::move(materials);
  instances_.clear();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (sharedMaterials_.empty()) sharedMaterials_.resize(1);
  // Forgets the old material before the slot lets go of it: a stale address left in instances_
  // could match a later material and keep it from being copied.
  std::erase(instances_, sharedMaterials_[0].get());
  sharedMaterials_[0] = std::move(material);
}

// Copies a slot once; empty slots and slots already copied stay as they are. Two slots sharing one
// material end up with two separate copies.
void Renderer::MakeInstance(std::size_t index) {
  std::shared_ptr<Material>& slot = sharedMaterials_[index];
  if (!slot || std::find(instances_.begin(), instances_.end(), slot.get()) != instances_.end()) return;
  slot = std::make_shared<Material>(*slot);
  instances_.push_back(slot.get());
}

std::shared_ptr<Material> Renderer::material() {
  if (sharedMaterials_.empty()) return nullptr;
  MakeInstance(0);
  return sharedMaterials_[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (std::size_t i = 0; i < sharedMaterials_.size(); ++i) MakeInstance(i);
  return sharedMaterials_;
}

void MeshRenderer::Render(RenderContext& context, int index) {
  // There may be more materials than sub-meshes; the extra ones draw nothing.
  if (!mesh || index >= mesh->subMeshCount()) return;
  const Transform& t = transform();
  context.DrawMesh(*mesh, index, *sharedMaterials()[index],
                   Matrix4x4::TRS(t.position(), t.rotation(), t.lossyScale()));
}

}  // namespace engine
