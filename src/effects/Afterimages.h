#pragma once
// An afterimage trail: Shadows leaves a frozen, tinted copy of each skinned
// renderer's pose behind a moving object at most every creatTime seconds;
// each copy (a GhostItem) fades and is gone after lifeTime.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/RenderMath.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace Holmfast {

class GhostItem final : public engine::Component {
 public:
  float duration = 0;
  double deleteTime = 0;  // game time
  engine::Ref<engine::MeshRenderer> meshRenderer;
  float tempTime = 0;

 protected:
  // The remaining share of the life scales the alpha every frame, so the
  // fade quickens towards the end.
  void Update() override;
};

class Shadows final : public engine::Component {
 public:
  float lifeTime = 2;
  float creatTime = 0.1f;
  engine::Color color{0, 0, 1, 1};
  std::vector<engine::Ref<engine::SkinnedMeshRenderer>> smRender;
  std::shared_ptr<engine::Shader> ghostShader;
  double lastTime = 0;
  engine::Vector3 lastPos{};

 protected:
  void Start() override;
  void Update() override;

 private:
  void LeaveGhost(engine::SkinnedMeshRenderer& skinned, double now);
};

}  // namespace Holmfast
