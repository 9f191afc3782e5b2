// The model text (engine::Model::Parse): any text gives a model or nothing
// with the place of the fault; a model's own text reads back to the same
// text, and its objects instantiate, skin and play their first clip.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Model.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {
engine::ManualClock* manualClock = nullptr;
std::unique_ptr<engine::Engine> frames;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  auto manual = std::make_unique<engine::ManualClock>();
  manualClock = manual.get();
  frames = std::make_unique<engine::Engine>(std::move(manual));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto model = engine::Model::Parse(text, error);
  if (!model) {
    fuzz::Check(!error.empty(), "a refused text says where");
    return 0;
  }
  const std::string written = model->Write();
  auto again = engine::Model::Parse(written, error);
  fuzz::Check(again != nullptr, "a model's own text reads back");
  fuzz::Check(again->Write() == written, "a model read back writes the same text");

  engine::GameObject* root = model->Instantiate();
  std::vector<engine::SkinnedMeshRenderer*> renderers;
  root->GetComponentsInChildren(renderers, true);
  fuzz::Check(renderers.size() == model->meshes.size(), "every mesh gets its renderer");
  engine::Mesh baked;
  for (auto* renderer : renderers) renderer->BakeMesh(baked);
  if (auto* animation = root->GetComponent<engine::Animation>()) animation->Play(model->clips.front()->name());
  for (int i = 0; i < 2; ++i) {
    manualClock->Advance(0.25);
    frames->Tick();
  }
  engine::GameObject::Destroy(root);
  frames->Tick();
  return 0;
}
