// Camera image effects, afterimages and screen captures on a 1280x720 EGL
// context (llvmpipe), each frame ending with glFinish so that the
// rasteriser's work is in the time.
//   BM_ImageEffect/<effect>: one effect's frame (its pass into the
//     intermediate image and the copy out), reported over a plain blit of
//     the same image as "vs_plain_blit".
//   BM_Afterimages60fps20Ghosts: a moving skinned mesh at 60 frames a second
//     leaving afterimages, 20 alive at a time: the whole engine frame and its
//     drawing.
//   BM_FullScreenCaptureToPng: the capture a script asks for, saved as PNG,
//     over stbi_write_png of the same pixels to a file as "vs_stbi_write_png".
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BareGl.h"
#include "OffscreenEngine.h"
#include "device/ScreenShotManager.h"
#include "effects/Afterimages.h"
#include "effects/ImageEffects.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Scene : bench::OffscreenEngine {
  Scene() : OffscreenEngine(kWidth, kHeight) {
    if (context) engine::Screen::SetResolution(kWidth, kHeight, false);
  }
};

// A camera image of uneven colours, as a render texture.
std::shared_ptr<engine::RenderTexture> Picture() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
  auto image = std::make_shared<engine::Texture2D>(kWidth, kHeight, std::move(pixels));
  auto target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 0);
  engine::Graphics::Blit(image, target);
  return target;
}

// Seconds a call of `draw` takes, glFinish included, over `count` calls.
double SecondsEach(int count, const std::function<void()>& draw) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    draw();
    glFinish();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

template <class Effect>
void BM_ImageEffect(benchmark::State& state) {
  Scene scene;
  if (!scene.context) {
    state.SkipWithError(("no EGL: " + scene.error).c_str());
    return;
  }
  auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
  auto* effect = camera->gameObject()->template AddComponent<Effect>();
  scene.Frame();
  auto source = Picture();
  auto destination = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 0);
  const double plain = SecondsEach(20, [&] { engine::Graphics::Blit(source, destination); });
  effect->OnRenderImage(source, destination);
  double total = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    effect->OnRenderImage(source, destination);
    glFinish();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  state.counters["plain_blit_ms"] = plain * 1e3;
  state.counters["vs_plain_blit"] = total / static_cast<double>(frames) / plain;
}
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::DirectionalBlur)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::OldMovie)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::OldMovieS)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::Rain)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::Mosaic)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::SimpleNoise)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::ScreenDistortionCos)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::WhiteBlack)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ImageEffect, Holmfast::Bloom)->Unit(benchmark::kMillisecond);

// A 20 x 20 grid of quads, the size of a small character on the screen.
std::shared_ptr<engine::Mesh> Body() {
  auto mesh = std::make_shared<engine::Mesh>();
  std::vector<engine::Vector3> positions;
  std::vector<std::uint32_t> triangles;
  constexpr int n = 20;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) positions.push_back({x * 0.05f - 0.5f, y * 0.1f - 1, 0});
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const auto at = static_cast<std::uint32_t>(y * (n + 1) + x);
      for (std::uint32_t i : {at, at + 1, at + n + 2, at, at + n + 2, at + n + 1}) triangles.push_back(i);
    }
  mesh->SetVertices(std::move(positions));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

void BM_Afterimages60fps20Ghosts(benchmark::State& state) {
  Scene scene;
  if (!scene.context) {
    state.SkipWithError(("no EGL: " + scene.error).c_str());
    return;
  }
  auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 5;
  camera->transform().localPosition = {0, 0, -10};
  auto* body = engine::GameObject::Create("body");
  auto* skinned = body->AddComponent<engine::SkinnedMeshRenderer>();
  skinned->sharedMesh = Body();
  skinned->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored")));
  body->AddComponent<Holmfast::Shadows>();  // a set every 0.1 s living 2 s: 20 alive
  double t = 0;
  auto step = [&] {
    t += 1.0 / 60;
    body->transform().localPosition.x = static_cast<float>(std::sin(t) * 6);
    scene.Frame(1.0 / 60);
  };
  for (int i = 0; i < 180; ++i) step();  // 3 s: the trail is at its steady length
  for (auto _ : state) step();
  int ghosts = 0;
  for (auto& object : scene.engine->objects()) ghosts += object->IsAlive() && object->GetComponent<Holmfast::GhostItem>();
  state.counters["live_ghosts"] = ghosts;
}
BENCHMARK(BM_Afterimages60fps20Ghosts)->Unit(benchmark::kMillisecond);

void BM_FullScreenCaptureToPng(benchmark::State& state) {
  Scene scene;
  if (!scene.context) {
    state.SkipWithError(("no EGL: " + scene.error).c_str());
    return;
  }
  engine::GameObject::Create("shots")->AddComponent<Holmfast::ScreenShotManager>();
  engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
  scene.Frame();
  engine::Graphics::Blit(Picture(), nullptr);
  glFinish();
  const std::string path = (std::filesystem::temp_directory_path() / "holmfast-bench-capture.png").string();
  auto pixels = engine::Graphics::ReadPixels(*scene.device, nullptr);
  const double stb = SecondsEach(3, [&] {
    stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels->GetRawTextureData().data(), kWidth * 4);
  });
  double total = 0;
  std::int64_t captures = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Holmfast::ScreenShotManager::ScreenShotFullScreen(
        [&](bool ok, std::shared_ptr<engine::Texture2D> texture) {
          if (!ok || !Holmfast::ScreenShotManager::SaveAsPng(texture, path)) state.SkipWithError("capture failed");
        },
        0);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++captures;
  }
  std::filesystem::remove(path);
  state.counters["stbi_write_png_ms"] = stb * 1e3;
  state.counters["vs_stbi_write_png"] = total / static_cast<double>(captures) / stb;
}
BENCHMARK(BM_FullScreenCaptureToPng)->Unit(benchmark::kMillisecond);

}  // namespace
