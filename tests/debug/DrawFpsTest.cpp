// The frame-rate meter scripts read, which a client has with or without the
// debug console.
#include <gtest/gtest.h>

#include "debug/DrawFps.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"

namespace {

using DrawFpsTest = testing_support::EngineFixture;

TEST_F(DrawFpsTest, MeasuresFramesOverItsInterval) {
  auto* meter = engine::GameObject::Create("fps")->AddComponent<Holmfast::DrawFps>();
  EXPECT_EQ(Holmfast::DrawFps::curFps(), 0);
  Frames(20, 1.0 / 40);
  EXPECT_EQ(Holmfast::DrawFps::instance().get(), meter);
  EXPECT_EQ(Holmfast::DrawFps::curFps(), 40);
}

}  // namespace
