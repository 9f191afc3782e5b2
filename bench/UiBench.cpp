// A UI screen of 1,000 widgets on one panel: 700 sprites from 4 atlases and
// 300 count labels in 3 fonts, in depth order (7 draw calls). The CPU time of
// a frame (the engine's frame and the render pass on the NullDevice, so no
// rasteriser time is in it) when nothing changes, when one widget changes
// colour every frame, when one label's text changes every frame, and when the
// whole panel moves every frame; against the bare SpriteBatch adding and
// drawing the same quads each frame ("vs_sprite_batch": the UI's frame time
// over the batch's).
#include <benchmark/benchmark.h>

#include "NullDeviceEngine.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteBatch.h"
#include "uikit/UIPanel.h"
#include "uikit/UIRoot.h"
#include "uikit/UISprite.h"
#include "uikit/text/FontFace.h"
#include "uikit/text/UILabel.h"

namespace {

// The widgets left after the sprites, 1000 - 700 = 300, become labels.
constexpr int kWidgets = 1000, kSprites = 700, kAtlases = 4, kFonts = 3;
constexpr const char* kFontFiles[kFonts] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                            "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};

std::shared_ptr<uikit::Font> LoadFont(const char* path) {
  std::string error;
  auto font = uikit::FontFace::FromFile(path, error);
  // A font that cannot be loaded ends the whole program, naming the file and the package that
  // provides it, so the benchmarks never run with fewer fonts.
  if (!font) {
    std::fprintf(stderr, "%s: %s (fonts-dejavu-core)\n", path, error.c_str());
    std::abort();
  }
  return font;
}

struct UiScreen : bench::NullDeviceEngine {
  uikit::UIPanel* panel = nullptr;
  std::vector<uikit::UISprite*> sprites;
  std::vector<uikit::UILabel*> labels;
  std::vector<std::shared_ptr<uikit::UIAtlas>> atlases;
  std::vector<std::shared_ptr<uikit::Font>> fonts;

  UiScreen() {
    engine::GameObject* root = engine::GameObject::Create("ui");
    root->AddComponent<uikit::UIRoot>();
    auto* camera = root->AddComponent<engine::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 1;
    camera->nearClipPlane = -10;
    camera->farClipPlane = 10;
    engine::GameObject* panelObject = engine::GameObject::Create("panel");
    panelObject->transform().SetParent(&root->transform(), false);
    panel = panelObject->AddComponent<uikit::UIPanel>();
    for (int a = 0; a < kAtlases; ++a) {
      engine::GameObject* atlasObject = engine::GameObject::Create("atlas");
      atlasObject->AddComponent<uikit::UIAtlas>();
      auto atlas = std::dynamic_pointer_cast<uikit::UIAtlas>(atlasObject->components().back());
      atlas->SetTexture(std::make_shared<engine::Texture2D>(256, 256, std::vector<std::uint8_t>(256 * 256 * 4, 255)));
      std::vector<uikit::UISpriteData> table;
      for (int s = 0; s < 16; ++s) table.push_back({.name = "s" + std::to_string(s), .x = s % 4 * 64, .y = s / 4 * 64,
                                                    .width = 64, .height = 64});
      atlas->SetSprites(table);
      atlases.push_back(atlas);
    }
    for (const char* path : kFontFiles) fonts.push_back(LoadFont(path));
    for (int i = 0; i < kWidgets; ++i) {
      engine::GameObject* object = engine::GameObject::Create("w");
      object->transform().SetParent(&panelObject->transform(), false);
      object->transform().localPosition = {static_cast<float>(i % 40 * 30 - 600), static_cast<float>(i / 40 * 28 - 350), 0};
      if (i < kSprites) {
        auto* sprite = object->AddComponent<uikit::UISprite>();
        sprite->SetAtlas(atlases[i * kAtlases / kSprites]);
        sprite->SetSpriteName("s" + std::to_string(i % 16));
        sprite->SetDepth(i);
        sprite->SetDimensions(28, 26);
        sprites.push_back(sprite);
      } else {
        // Every font's labels print every digit, so a count shown later adds no glyph.
        auto* label = object->AddComponent<uikit::UILabel>();
        label->SetFont(fonts[(i - kSprites) * kFonts / (kWidgets - kSprites)]);
        label->SetFontSize(12);
        label->SetText(std::to_string(i));
        label->SetDepth(i);
        label->SetDimensions(28, 26);
        labels.push_back(label);
      }
    }
    Frame();
    Frame();
  }
};

// The same quads through the bare batch, as the panel's draw calls hold them.
struct BatchScreen {
  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  engine::SpriteBatch batch;
  std::shared_ptr<engine::Material> material =
      std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored"));
  struct Quad {
    engine::Texture* texture;
    engine::Vector3 corners[4];
    engine::Vector4 uv;
  };
  std::vector<Quad> quads;
  int drawCalls = 0;

  // The quads keep the panel's draw call order, so the texture changes come in the same sequence.
  // The texture pointers are borrowed, so the screen must outlive this object.
  explicit BatchScreen(const UiScreen& ui) {
    for (const auto& call : ui.panel->drawCalls()) {
      const auto& v = call->vertices();
      // Vertices come four to a quad. The corners are taken as 0, 3, 2, 1, which reverses the
      // direction around the quad, and the texture rectangle comes from the opposite corners 0 and
      // 2.
      for (std::size_t q = 0; q < v.size(); q += 4)
        quads.push_back({call->texture(),
                         {{v[q].x, v[q].y, v[q].z}, {v[q + 3].x, v[q + 3].y, 0}, {v[q + 2].x, v[q + 2].y, 0},
                          {v[q + 1].x, v[q + 1].y, 0}},
                         {v[q].u, v[q].v, v[q + 2].u, v[q + 2].v}});
    }
  }
  void Frame() {
    device->ClearRecord();
    for (const Quad& q : quads) batch.Add(*material, *q.texture, q.corners, q.uv, {255, 255, 255, 255});
    // Add only collects; the flush draws the whole frame and returns the number of draw calls it
    // needed.
    drawCalls = batch.Flush(*device, engine::Matrix4x4::Identity());
  }
};

template <class F>
double SecondsPerFrame(F&& frame, std::int64_t frames) {
  // Returns the mean wall time per frame; frames must be above zero because it is the divisor.
  auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < frames; ++i) frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
}

// `change` runs before each frame.
template <class Change>
void RunUi(benchmark::State& state, Change change) {
  UiScreen ui;
  std::int64_t frame = 0;
  // Read after the constructor's frames, so building the screen does not count towards fills per
  // frame.
  const std::int64_t fillsBefore = ui.panel->drawCallFills();
  for (auto _ : state) {
    // The change is timed together with the frame it causes. The counter carries on into the
    // second measurement, so alternating changes keep alternating there.
    change(ui, frame++);
    ui.Frame();
  }
  const std::int64_t frames = state.iterations();
  state.counters["draw_calls"] = static_cast<double>(ui.device->draws().size());
  state.counters["fills_per_frame"] =
      static_cast<double>(ui.panel->drawCallFills() - fillsBefore) / static_cast<double>(frames);
  // The peer, as many frames again, right after.
  const double uiFrame = SecondsPerFrame([&] { change(ui, frame++), ui.Frame(); }, frames);
  // Copied from the panel's final state, after the UI frames are timed, so making the copy is in
  // neither measurement.
  BatchScreen batch(ui);
  const double batchFrame = SecondsPerFrame([&] { batch.Frame(); }, frames);
  // A UI frame of 200 microseconds against a batch frame of 50 gives 4; higher means the UI costs
  // more over the bare drawing.
  state.counters["vs_sprite_batch"] = uiFrame / batchFrame;
}

void BM_Ui1000_NothingChanges(benchmark::State& state) {
  RunUi(state, [](UiScreen&, std::int64_t) {});
}
BENCHMARK(BM_Ui1000_NothingChanges)->Unit(benchmark::kMicrosecond);

void BM_Ui1000_OneWidgetChangesEveryFrame(benchmark::State& state) {
  RunUi(state, [](UiScreen& ui, std::int64_t frame) {
    // Red on odd frames and white on even ones, so the colour differs from the previous frame's
    // each time. Sprite 500 belongs to the third atlas.
    ui.sprites[500]->SetColor(frame % 2 ? engine::Color{1, 0, 0, 1} : engine::Color::White());
  });
}
BENCHMARK(BM_Ui1000_OneWidgetChangesEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_Ui1000_OneLabelChangesEveryFrame(benchmark::State& state) {
  // Label 150 is widget 850, in the second font. The text runs from 0 to 999 and starts over, so
  // it differs from frame to frame and needs only digits.
  RunUi(state, [](UiScreen& ui, std::int64_t frame) { ui.labels[150]->SetText(std::to_string(frame % 1000)); });
}
BENCHMARK(BM_Ui1000_OneLabelChangesEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_Ui1000_ThePanelMovesEveryFrame(benchmark::State& state) {
  RunUi(state, [](UiScreen& ui, std::int64_t frame) {
    // The x position steps from 0 to 99 and jumps back, so the panel moves on every frame while
    // the widgets keep their local positions.
    ui.panel->transform().localPosition = {static_cast<float>(frame % 100), 0, 0};
  });
}
BENCHMARK(BM_Ui1000_ThePanelMovesEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_Ui1000_BareSpriteBatch(benchmark::State& state) {
  // Serves only as the source of the quads; it is not ticked or rendered inside the loop.
  UiScreen ui;
  BatchScreen batch(ui);
  for (auto _ : state) batch.Frame();
  state.counters["draw_calls"] = batch.drawCalls;
}
BENCHMARK(BM_Ui1000_BareSpriteBatch)->Unit(benchmark::kMicrosecond);

}  // namespace
