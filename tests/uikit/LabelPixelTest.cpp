// A label drawn for real: DejaVu Sans through its glyph atlas, a panel and
// the UI shader on Mesa's software rasteriser (EGL surfaceless), compared
// with a reference image. Without EGL the test skips and says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderPipeline.h"
#include "support/EngineFixture.h"
#include "support/PixelCompare.h"
#include "support/SetupSkip.h"
#include "uikit/TextFixtures.h"
#include "uikit/UIPanel.h"
#include "uikit/text/UILabel.h"

namespace {

constexpr int kWidth = 48, kHeight = 20;

class LabelPixelTest : public testing_support::EngineFixture {};

TEST_F(LabelPixelTest, ALabelInAPanelMatchesTheReference) {
  setenv("LP_NUM_THREADS", "2", 1);
  std::string error;
  auto context = engine::EglContext::Create(engine::GlApi::Es30, kWidth, kHeight, error);
  if (!context) SKIP_UNLESS_CI() << "no EGL surfaceless context: " << error;
  auto device = context->CreateDevice();
  engine::Graphics::SetDevice(device);
  engine::RenderPipeline pipeline(*device);

  // One UI pixel a screen pixel.
  auto* eye = engine::GameObject::Create("camera");
  eye->transform().localPosition = {0, 0, -10};
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = kHeight / 2.0f;

  auto* panelObject = engine::GameObject::Create("panel");
  panelObject->AddComponent<uikit::UIPanel>();
  auto* labelObject = engine::GameObject::Create("label");
  labelObject->transform().SetParent(&panelObject->transform());
  auto* label = labelObject->AddComponent<uikit::UILabel>();
  auto font = text_test::DejaVu();
  ASSERT_TRUE(font);
  label->SetFont(font);
  label->SetFontSize(16);
  label->SetDimensions(kWidth, kHeight);
  label->SetOverflowMethod(uikit::UILabel::Overflow::ClampContent);
  label->SetAlignment(uikit::TextAlignment::Center);
  label->SetText("H[ff8000]i[-] [u]y[/u]");

  Frame();
  pipeline.Render();
  auto frame = engine::Graphics::ReadPixels(*device, nullptr);
  engine::Graphics::SetDevice(nullptr);
  EXPECT_TRUE(testing_support::MatchesReference(*frame, text_test::kData / "label_hi.png", 8));
}

}  // namespace
