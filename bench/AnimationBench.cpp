// A frame of 200 skinned meshes, each bent by an animator playing a looping
// clip on its two bones, skinned on the CPU and drawn through the pipeline
// on an EGL context (llvmpipe), ending with glFinish. Reports the frame time
// and the allocations of a steady frame ("allocations_per_frame", counted
// by replacing operator new in this program: it should be 0).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/AnimationJson.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/EglContext.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/RenderPipeline.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/TransformMatrix.h"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// The replacements pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kMeshes = 200, kScreen = 256, kGrid = 10;  // a 10 x 10 grid of quads: 121 vertices each

struct SkinnedScene {
  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::unique_ptr<engine::RenderPipeline> pipeline;
  std::string error;

  // One engine a process at a time: the scene lives for one run of the benchmark.
  SkinnedScene() {
    setenv("LP_NUM_THREADS", "2", 1);
    auto manual = std::make_unique<engine::ManualClock>();
    clock = manual.get();
    engine = std::make_unique<engine::Engine>(std::move(manual));
    context = engine::EglContext::Create(engine::GlApi::Desktop33, kScreen, kScreen, error);
    if (!context) return;
    device = context->CreateDevice();
    engine::Graphics::SetDevice(device);
    pipeline = std::make_unique<engine::RenderPipeline>(*device);

    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->transform().localPosition = {0, 0, -10};
    camera->orthographic = true;
    camera->orthographicSize = 12;

    // The lower bone stays, the upper one swings and rises: every vertex moves each frame.
    auto controller = engine::ParseAnimatorController(R"({
      "name": "sway",
      "clips": [{"name": "sway", "wrapMode": "PingPong", "curves": [
        {"path": "upper", "property": "localRotation.z", "keys": [[0, -0.3], [1, 0.3]]},
        {"path": "upper", "property": "localPosition.y", "keys": [[0, 0.5], [1, 0.8]]}]}],
      "states": [{"name": "sway", "clip": "sway"}]
    })", error);
    auto mesh = GridMesh();
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    for (int i = 0; i < kMeshes; ++i) {
      engine::GameObject* body = engine::GameObject::Create("body");
      body->transform().localPosition = {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) * 2 - 10, 0};
      engine::GameObject* lower = engine::GameObject::Create("lower");
      engine::GameObject* upper = engine::GameObject::Create("upper");
      lower->transform().SetParent(&body->transform(), false);
      upper->transform().SetParent(&body->transform(), false);
      upper->transform().localPosition = {0, 0.5f, 0};
      auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
      skinned->sharedMesh = mesh;
      skinned->SetBones({&lower->transform(), &upper->transform()});
      skinned->SetSharedMaterial(material);
      body->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller);
    }
  }

  // A unit square of kGrid x kGrid quads, weighted from the lower bone at the
  // bottom to the upper one at the top; bound with the upper bone at y = 0.5.
  static std::shared_ptr<engine::Mesh> GridMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<engine::Vector3> positions;
    std::vector<engine::BoneWeight> weights;
    std::vector<std::uint32_t> triangles;
    for (int y = 0; y <= kGrid; ++y)
      for (int x = 0; x <= kGrid; ++x) {
        const float fy = static_cast<float>(y) / kGrid;
        positions.push_back({static_cast<float>(x) / kGrid - 0.5f, fy, 0});
        weights.push_back({{0, 1, 0, 0}, {1 - fy, fy, 0, 0}});
      }
    for (int y = 0; y < kGrid; ++y)
      for (int x = 0; x < kGrid; ++x) {
        const auto at = static_cast<std::uint32_t>(y * (kGrid + 1) + x);
        for (std::uint32_t i : {at, at + 1, at + kGrid + 2, at, at + kGrid + 2, at + kGrid + 1}) triangles.push_back(i);
      }
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->SetBoneWeights(std::move(weights));
    engine::Matrix4x4 upper;
    upper.at(1, 3) = -0.5f;  // the inverse of the upper bone's bind position
    mesh->SetBindposes({engine::Matrix4x4::Identity(), upper});
    return mesh;
  }

  ~SkinnedScene() { engine::Graphics::SetDevice(nullptr); }

  void Frame() {
    clock->Advance(1.0 / 60);
    engine->Tick();
    pipeline->Render();
    device->Finish();
  }
};

void BM_SkinnedMeshes200(benchmark::State& state) {
  SkinnedScene scene;
  if (!scene.context) return state.SkipWithError(("no EGL context: " + scene.error).c_str());
  for (int i = 0; i < 30; ++i) scene.Frame();  // grows every buffer
  std::int64_t frames = 0;
  allocations = 0;
  for (auto _ : state) {
    counting = true;
    scene.Frame();
    counting = false;
    ++frames;
  }
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["vertices"] = kMeshes * (kGrid + 1) * (kGrid + 1);
}
BENCHMARK(BM_SkinnedMeshes200)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
