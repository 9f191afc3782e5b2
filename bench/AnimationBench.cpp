// A frame of 200 skinned meshes, each bent by an animator playing a looping
// clip on its two bones, skinned on the CPU and drawn through the pipeline
// on an EGL context (llvmpipe), ending with glFinish. Reports the frame time
// and the allocations of a steady frame ("allocations_per_frame", counted
// by replacing operator new in this program: it should be 0), and the frame
// time over that of a bare OpenGL loop doing the same work on the same
// context ("vs_bare_gl"): the same vertices and triangles, posed the same way
// and skinned by a plain loop into one buffer, drawn at once with the
// material's program and blending, ending with glFinish too.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BareGl.h"
#include "OffscreenEngine.h"
#include "engine/anim/AnimationJson.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/TransformMatrix.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/AllocationCount.h"

namespace {

constexpr int kMeshes = 200, kScreen = 256, kGrid = 10;  // a 10 x 10 grid of quads: 121 vertices each
constexpr float kCameraZ = -10, kOrthographicSize = 12;

// Twenty to a row, in ten rows.
engine::Vector3 BodyPosition(int i) {
  return {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) * 2 - 10, 0};
}

// A unit square of kGrid x kGrid quads, weighted from the lower bone at the
// bottom to the upper one at the top.
struct Grid {
  std::vector<engine::Vector3> positions;
  std::vector<engine::BoneWeight> weights;
  std::vector<std::uint32_t> triangles;

  Grid() {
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
  }
};

// The mesh is bound with the upper bone at y = 0.5: this is its inverse.
engine::Matrix4x4 UpperBindpose() {
  engine::Matrix4x4 m;
  m.at(1, 3) = -0.5f;
  return m;
}

struct SkinnedScene : bench::OffscreenEngine {
  SkinnedScene() : OffscreenEngine(kScreen, kScreen) {
    if (!context) return;
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->transform().localPosition = {0, 0, kCameraZ};
    camera->orthographic = true;
    camera->orthographicSize = kOrthographicSize;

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
      body->transform().localPosition = BodyPosition(i);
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

  static std::shared_ptr<engine::Mesh> GridMesh() {
    Grid grid;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(grid.positions));
    mesh->SetTriangles(std::move(grid.triangles));
    mesh->SetBoneWeights(std::move(grid.weights));
    mesh->SetBindposes({engine::Matrix4x4::Identity(), UpperBindpose()});
    return mesh;
  }

};

// The same meshes and swing with nothing but OpenGL between them and the
// screen: the upper bone posed by hand, every vertex skinned by a loop over
// its two bones straight into world space, all meshes in one buffer drawn by
// one call with the material's program.
struct BareSkinning {
  const engine::EglContext& context;
  Grid grid;
  std::vector<engine::Vertex> posed;
  engine::Matrix4x4 viewProjection;
  GLuint program = 0, texture = 0, vertexArray = 0, vertices = 0, indices = 0;
  GLsizei indexCount = 0;
  double time = 0;

  explicit BareSkinning(const engine::EglContext& on) : context(on), posed(kMeshes * grid.positions.size()) {
    engine::Matrix4x4 view;  // the camera's: from kCameraZ, looking up z
    view.at(2, 2) = -1;
    view.at(2, 3) = kCameraZ;
    const float aspect = static_cast<float>(context.width()) / static_cast<float>(context.height());
    viewProjection = engine::Matrix4x4::Ortho(-kOrthographicSize * aspect, kOrthographicSize * aspect,
                                              -kOrthographicSize, kOrthographicSize, 0.3f, 1000) *
                     view;
    program = bench::BareProgram(*engine::Shader::Find("Unlit/Transparent Colored"));
    const std::uint8_t white[4] = {255, 255, 255, 255};
    texture = bench::BareTexture(1, 1, white);
    std::vector<std::uint32_t> all;
    const auto perMesh = static_cast<std::uint32_t>(grid.positions.size());
    for (std::uint32_t m = 0; m < kMeshes; ++m)
      for (std::uint32_t i : grid.triangles) all.push_back(m * perMesh + i);
    indexCount = static_cast<GLsizei>(all.size());
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * 4), all.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posed.size() * sizeof(engine::Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
  }

  ~BareSkinning() {
    glDeleteBuffers(1, &vertices);
    glDeleteBuffers(1, &indices);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
  }

  void Frame() {
    // The clip's pose at this time, played back and forth over its second.
    time += 1.0 / 60;
    const double cycles = std::floor(time);
    const auto along = static_cast<float>(static_cast<std::int64_t>(cycles) % 2 ? 1 - (time - cycles) : time - cycles);
    const float z = -0.3f + 0.6f * along, norm = std::sqrt(z * z + 1);
    const engine::Matrix4x4 upper =
        engine::Matrix4x4::TRS({0, 0.5f + 0.3f * along, 0}, {0, 0, z / norm, 1 / norm}, engine::Vector3::One()) *
        UpperBindpose();

    const std::size_t perMesh = grid.positions.size();
    for (int m = 0; m < kMeshes; ++m) {
      engine::Matrix4x4 body;
      const engine::Vector3 at = BodyPosition(m);
      body.at(0, 3) = at.x;
      body.at(1, 3) = at.y;
      const engine::Matrix4x4 bones[2] = {body, body * upper};
      engine::Vertex* out = &posed[static_cast<std::size_t>(m) * perMesh];
      for (std::size_t i = 0; i < perMesh; ++i) {
        const engine::Vector3 p = grid.positions[i];
        const engine::BoneWeight& w = grid.weights[i];
        const engine::Vector3 q = engine::TransformPoint(bones[0], p) * w.weight[0] +
                                  engine::TransformPoint(bones[1], p) * w.weight[1];
        out[i] = {q.x, q.y, q.z, 0, 0, {}};
      }
    }

    bench::BareFrameStart(context, program, texture, viewProjection);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(posed.size() * sizeof(engine::Vertex)), posed.data());
    bench::BareVertexLayout();
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    glFinish();
  }
};

void BM_SkinnedMeshes200(benchmark::State& state) {
  SkinnedScene scene;
  if (!scene.context) return state.SkipWithError(("no EGL context: " + scene.error).c_str());
  BareSkinning bare(*scene.context);
  for (int i = 0; i < 30; ++i) scene.Frame();  // grows every buffer
  std::int64_t frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    allocations += testing_support::AllocationsOf([&] { scene.Frame(); });
    ++frames;
  }
  // The peer, as many frames again, right after on the same context.
  const double pipeline = bench::SecondsPerFrame([&] { scene.Frame(); }, frames);
  const double bareGl = bench::SecondsPerFrame([&] { bare.Frame(); }, frames);
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["vertices"] = kMeshes * (kGrid + 1) * (kGrid + 1);
  state.counters["vs_bare_gl"] = pipeline / bareGl;
}
BENCHMARK(BM_SkinnedMeshes200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SkinnedMeshes200_BareGl(benchmark::State& state) {
  bench::DefaultRasteriserThreads();
  std::string error;
  auto context = engine::EglContext::Create(engine::GlApi::Desktop33, kScreen, kScreen, error);
  if (!context) return state.SkipWithError(("no EGL context: " + error).c_str());
  BareSkinning bare(*context);
  for (auto _ : state) bare.Frame();
}
BENCHMARK(BM_SkinnedMeshes200_BareGl)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
