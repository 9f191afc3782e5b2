#pragma once
// A drawing canvas under the UI root of UiFixture (a unit a screen pixel),
// drawn by the render pipeline on the NullDevice: commands are issued in a
// frame's Update, as scripts issue them, and what was drawn is read back
// from the draws the device recorded and the vertex bytes it was sent.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "UiFixture.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "uikit/draw/DrawCanvas.h"

namespace ui_test {

// Runs `each` in every frame's Update.
struct EachFrame : engine::Component {
  std::function<void()> each;
  void Update() override {
    if (each) each();
  }
};

class DrawFixture : public UiFixture {
 protected:
  DrawFixture() {
    engine::Graphics::SetDevice(device);
    canvas = Child(root, "canvas")->AddComponent<uikit::DrawCanvas>();
    script = engine::GameObject::Create("script")->AddComponent<EachFrame>();
  }
  ~DrawFixture() override { engine::Graphics::SetDevice(nullptr); }

  // One frame that issues `commands` (nothing: none), then drawn.
  void DrawFrame(const std::function<void(uikit::DrawCanvas&)>& commands = {}) {
    script->each = [&] {
      if (commands) commands(*canvas);
    };
    Frame();
    script->each = nullptr;
    device->ClearRecord();
    pipeline.Render();
  }

  // The vertices a recorded draw drew, four a quad.
  std::vector<engine::Vertex> VerticesOf(const engine::NullDevice::RecordedDraw& draw) const {
    const auto& bytes = device->bufferBytes(draw.vertices);
    std::vector<engine::Vertex> all(bytes.size() / sizeof(engine::Vertex));
    std::memcpy(all.data(), bytes.data(), all.size() * sizeof(engine::Vertex));
    const auto first = all.begin() + draw.firstIndex / 6 * 4;
    return {first, first + draw.indexCount / 6 * 4};
  }
  // Every vertex drawn in this frame, in order.
  std::vector<engine::Vertex> Drawn() const {
    std::vector<engine::Vertex> out;
    for (const auto& draw : device->draws()) {
      auto v = VerticesOf(draw);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }

  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>(1280, 720);
  engine::RenderPipeline pipeline{*device};
  uikit::DrawCanvas* canvas = nullptr;
  EachFrame* script = nullptr;
};

}  // namespace ui_test
