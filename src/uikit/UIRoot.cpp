/*
 * Computes the UI's size in units from the screen and the scaling settings, and writes the
 * matching scale to the root's transform.
 */
#include "uikit/UIRoot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/GameObject.h"

namespace uikit {
namespace {
struct ClientDesignHeight {
  int value = 720;
};
}  // namespace

int UIRoot::designHeight() { return engine::ClientContext::Current().Get<ClientDesignHeight>().value; }
void UIRoot::SetDesignHeight(int height) { engine::ClientContext::Current().Get<ClientDesignHeight>().value = height; }

int UIRoot::activeHeight() const {
  if (scalingStyle == Scaling::FixedHeight) return std::max(manualHeight, 2);
  // A maximum below the minimum is raised to it, so the minimum wins.
  return std::clamp(engine::Screen::height(), std::max(minimumHeight, 2), std::max(maximumHeight, minimumHeight));
}

int UIRoot::activeWidth() const {
  const int screenHeight = std::max(engine::Screen::height(), 1);
  // A 1920 by 1080 screen at height 720 gives 1280. The product is taken in double, so it cannot
  // overflow an int.
  return static_cast<int>(std::lround(double(engine::Screen::width()) * activeHeight() / screenHeight));
}

float UIRoot::pixelSizeAdjustment() const {
  return static_cast<float>(activeHeight()) / static_cast<float>(std::max(engine::Screen::height(), 1));
}

void UIRoot::UpdateScale() {
  const float s = 2.0f / static_cast<float>(activeHeight());
  engine::Vector3& scale = transform().localScale;
  // Writes only on a difference; height 720 gives 2 / 720.
  if (scale.x != s || scale.y != s || scale.z != s) scale = {s, s, s};
}

}  // namespace uikit
