#pragma once
// Renderers draw an object with materials: material i draws part i of what
// the renderer has (a mesh's sub-mesh i). The object's layer decides which
// cameras see it; its sorting order, then the materials' render queues,
// decide when it draws.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class RenderContext;

class Renderer : public Component {
 public:
  // The materials as assigned, shared with whatever else uses them.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials_.empty() ? nullptr : sharedMaterials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copies: the first request replaces each shared
  // material by a copy, so that changing it changes no other renderer.
  std::shared_ptr<Material> material();
  const std::vector<std::shared_ptr<Material>>& materials();

  // Lower orders draw first, before render queues are compared. The engine
  // has one sorting layer, "Default"; the name is kept for scripts and
  // content that set it.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Enabled renderers in the order they were enabled.
  static const std::vector<Renderer*>& enabledRenderers();

  // Draws part `index` with material `index` (present) through `context`.
  virtual void Render(RenderContext& context, int index) = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void MakeInstance(std::size_t index);

  std::vector<std::shared_ptr<Material>> sharedMaterials_;
  std::vector<const Material*> instances_;  // the copies made for this renderer
};

class MeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> mesh;

  void Render(RenderContext& context, int index) override;
};

}  // namespace engine
