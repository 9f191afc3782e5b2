// 10,000 rectangles a frame on a drawing canvas: issued by a component's
// Update through the canvas's transform, drawn by a camera through the
// render pipeline, on the NullDevice, so the frame's CPU time is all there
// is. Against the bare SpriteBatch adding the same quads (corners, texture
// coordinates, colour) and drawing them, each frame ("vs_sprite_batch": the
// canvas's frame time over the batch's), with the allocations of a steady
// canvas frame ("allocations_per_frame", which should be 0).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BareGl.h"
#include "NullDeviceEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteBatch.h"
#include "support/AllocationCount.h"
#include "uikit/draw/DrawCanvas.h"
#include "uikit/draw/DrawMaterials.h"

namespace {

constexpr int kRectangles = 10000, kColumns = 100;

// Where rectangle i goes: a grid of 100 columns, 6 x 4 each.
float X(int i) { return static_cast<float>(i % kColumns * 8 - 400); }
float Y(int i) { return static_cast<float>(i / kColumns * 6 - 300); }

struct Rectangles : engine::Component {
  uikit::DrawCanvas* canvas = nullptr;
  void Update() override {
    canvas->SetColor({1, 0.5f, 0.25f, 1});
    for (int i = 0; i < kRectangles; ++i) canvas->Rectangle(uikit::DrawCanvas::Mode::Fill, X(i), Y(i), 6, 4);
  }
};

struct CanvasScene : bench::NullDeviceEngine {

  CanvasScene() {
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 360;
    camera->nearClipPlane = -10;
    camera->farClipPlane = 10;
    auto* canvas = engine::GameObject::Create("canvas")->AddComponent<uikit::DrawCanvas>();
    canvas->SetCamera(camera);
    engine::GameObject::Create("script")->AddComponent<Rectangles>()->canvas = canvas;
  }
};

// The same quads through the bare batch: corners worked out beforehand.
struct BatchScene {
  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  engine::SpriteBatch batch;
  const engine::Material& material = uikit::DrawMaterials::Current().For(engine::BlendMode::Alpha);
  std::vector<engine::Vector3> corners;
  int drawCalls = 0;

  BatchScene() {
    for (int i = 0; i < kRectangles; ++i)
      corners.insert(corners.end(), {{X(i), Y(i), 0}, {X(i) + 6, Y(i), 0}, {X(i) + 6, Y(i) + 4, 0}, {X(i), Y(i) + 4, 0}});
  }
  void Frame() {
    device->ClearRecord();
    const engine::Color32 colour = engine::Color32::From({1, 0.5f, 0.25f, 1});
    const engine::Color32 colours[4] = {colour, colour, colour, colour};
    for (int i = 0; i < kRectangles; ++i) {
      const engine::Vector3 quad[4] = {corners[i * 4], corners[i * 4 + 1], corners[i * 4 + 2], corners[i * 4 + 3]};
      batch.Add(material, nullptr, quad, {0, 0, 1, 1}, colours);
    }
    drawCalls = batch.Flush(*device, engine::Matrix4x4::Identity());
  }
};

void BM_Rectangles10000_Canvas(benchmark::State& state) {
  CanvasScene scene;
  for (int i = 0; i < 3; ++i) scene.Frame();  // grows every buffer
  std::int64_t frames = 0;
  long allocations = 0;
  for (auto _ : state) {
    allocations += testing_support::AllocationsOf([&] { scene.Frame(); });
    ++frames;
  }
  state.counters["draw_calls"] = static_cast<double>(scene.device->draws().size());
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  // The peer, as many frames again, right after.
  const double canvas = bench::SecondsPerFrame([&] { scene.Frame(); }, frames);
  BatchScene batch;
  batch.Frame();
  const double bare = bench::SecondsPerFrame([&] { batch.Frame(); }, frames);
  state.counters["vs_sprite_batch"] = canvas / bare;
}
BENCHMARK(BM_Rectangles10000_Canvas)->Unit(benchmark::kMicrosecond);

void BM_Rectangles10000_SpriteBatch(benchmark::State& state) {
  BatchScene batch;
  for (auto _ : state) batch.Frame();
  state.counters["draw_calls"] = batch.drawCalls;
}
BENCHMARK(BM_Rectangles10000_SpriteBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
