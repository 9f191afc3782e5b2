// A frame of 2,000 sprites from one atlas, drawn by the sprite batch in one
// draw call, against a bare OpenGL loop that uploads the same vertex data
// and draws it with the same program on the same context. Both frames end
// with glFinish, so the rasteriser's work (llvmpipe) is in both. The batch's
// benchmark reports its frame time over the bare loop's as "vs_bare_gl".
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "BareGl.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Graphics.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteBatch.h"

namespace {

constexpr int kSprites = 2000, kScreen = 256, kAtlas = 64;

struct Scene {
  std::unique_ptr<engine::EglContext> context;
  std::shared_ptr<engine::GlDevice> device;
  std::shared_ptr<engine::Texture2D> atlas;
  std::shared_ptr<engine::Material> material;
  engine::SpriteBatch batch;
  std::vector<engine::Vector3> positions;
  // The bare loop's own objects.
  GLuint program = 0, vertexArray = 0, vertices = 0, indices = 0, texture = 0;
  std::vector<engine::Vertex> vertexData;
  std::string error;

  static Scene& Get() {
    static Scene scene;
    return scene;
  }

  Scene() {
    bench::DefaultRasteriserThreads();
    context = engine::EglContext::Create(engine::GlApi::Desktop33, kScreen, kScreen, error);
    if (!context) return;
    device = context->CreateDevice();
    std::vector<std::uint8_t> pixels(kAtlas * kAtlas * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
    atlas = std::make_shared<engine::Texture2D>(kAtlas, kAtlas, std::move(pixels));
    material = std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
    for (int i = 0; i < kSprites; ++i)
      positions.push_back({static_cast<float>(i % 50) / 25 - 1, static_cast<float>(i / 50) / 20 - 1, 0});
    AddSprites();
    vertexData = CapturedVertices();
    MakeBareLoop();
  }

  void AddSprites() {
    for (int i = 0; i < kSprites; ++i) {
      const engine::Vector3 p = positions[i];
      const float s = 0.06f;
      const engine::Vector3 corners[4] = {p, {p.x + s, p.y, 0}, {p.x + s, p.y + s, 0}, {p.x, p.y + s, 0}};
      const float u = static_cast<float>(i % 8) / 8, v = static_cast<float>(i / 8 % 8) / 8;
      batch.Add(*material, *atlas, corners, {u, v, u + 0.125f, v + 0.125f}, {255, 255, 255, 200});
    }
  }

  // The batch's vertices, for the bare loop to upload as they are.
  std::vector<engine::Vertex> CapturedVertices() {
    batch.Flush(*device, engine::Matrix4x4::Identity());
    GLint buffer = 0, size = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<engine::Vertex> out(static_cast<std::size_t>(size) / sizeof(engine::Vertex));
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, out.data());
    return out;
  }

  void MakeBareLoop() {
    program = bench::BareProgram(*material->shader());
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertices);
    glGenBuffers(1, &indices);
    std::vector<std::uint32_t> quadIndices;
    for (std::uint32_t q = 0; q < kSprites; ++q)
      for (std::uint32_t c : {0u, 1u, 2u, 0u, 2u, 3u}) quadIndices.push_back(q * 4 + c);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, quadIndices.size() * 4, quadIndices.data(), GL_STATIC_DRAW);
    texture = bench::BareTexture(kAtlas, kAtlas, atlas->GetRawTextureData().data());
  }

  void BatchFrame() {
    device->SetRenderTarget(0, kScreen, kScreen);
    device->Clear(true, true, {0, 0, 0, 1});
    AddSprites();
    batch.Flush(*device, engine::Matrix4x4::Identity());
    device->Finish();
  }

  void BareFrame() {
    bench::BareFrameStart(*context, program, texture, engine::Matrix4x4::Identity());
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    glBufferData(GL_ARRAY_BUFFER, vertexData.size() * sizeof(engine::Vertex), vertexData.data(), GL_DYNAMIC_DRAW);
    bench::BareVertexLayout();
    glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_INT, nullptr);
    glFinish();
  }
};

void BM_Sprites2000_SpriteBatch(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.context) return state.SkipWithError(("no EGL context: " + scene.error).c_str());
  for (auto _ : state) scene.BatchFrame();
  // The peer, as many frames again, right after on the same context.
  const std::int64_t frames = state.iterations();
  const double batch = bench::SecondsPerFrame([&] { scene.BatchFrame(); }, frames);
  const double bare = bench::SecondsPerFrame([&] { scene.BareFrame(); }, frames);
  state.counters["draw_calls"] = 1;
  state.counters["vs_bare_gl"] = batch / bare;
}
BENCHMARK(BM_Sprites2000_SpriteBatch)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Sprites2000_BareGl(benchmark::State& state) {
  Scene& scene = Scene::Get();
  if (!scene.context) return state.SkipWithError(("no EGL context: " + scene.error).c_str());
  for (auto _ : state) scene.BareFrame();
}
BENCHMARK(BM_Sprites2000_BareGl)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
