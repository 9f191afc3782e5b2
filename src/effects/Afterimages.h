#pragma once
// An afterimage trail: Shadows leaves a frozen, tinted copy of each skinned
// renderer's pose behind a moving object at most every creatTime seconds;
// each copy (a GhostItem) fades and is gone after lifeTime.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/RenderMath.h"
#include "engine/Renderer.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"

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
