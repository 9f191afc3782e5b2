// A steady frame of the renderer allocates nothing: the pipeline's sort
// list, the draw uniforms and the sprite batch's buffers are kept from
// frame to frame. Counted by replacing operator new in this test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/EngineFixture.h"
#include "engine/RenderTestScene.h"
#include "engine/Display.h"
#include "engine/Graphics.h"
#include "engine/RenderPipeline.h"
#include "engine/SpriteBatch.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDER_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define RENDER_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef RENDER_COUNTS_ALLOCATIONS
#define RENDER_COUNTS_ALLOCATIONS 1
#endif

namespace {
// Only the test's own thread counts, while it asks to.
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

#if RENDER_COUNTS_ALLOCATIONS
// The replacements pair malloc with free, which GCC cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using namespace render_test;

class RenderAllocationTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    if (!RENDER_COUNTS_ALLOCATIONS) GTEST_SKIP() << "the sanitizer's allocator cannot be counted";
    engine::Graphics::SetDevice(device);
  }
  void TearDown() override { engine::Graphics::SetDevice(nullptr); }

  template <class F>
  long AllocationsOf(F&& f) {
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations;
  }

  std::shared_ptr<engine::NullDevice> device = std::make_shared<engine::NullDevice>();
};

TEST_F(RenderAllocationTest, SteadyFramesOfCamerasRenderersAndSpritesAllocateNothing) {
  AddCamera("world", 0);
  AddCamera("ui", 1)->clearFlags = engine::CameraClearFlags::Depth;
  auto atlas = FourColours();
  auto material = MaterialOf("Unlit/Transparent Colored", atlas);
  for (int i = 0; i < 50; ++i) AddQuad("quad", material, {0, 0, static_cast<float>(i)});
  engine::RenderPipeline pipeline(*device);
  engine::SpriteBatch batch;
  auto frame = [&] {
    device->ClearRecord();
    pipeline.Render();
    for (int i = 0; i < 2000; ++i) {
      const float x = static_cast<float>(i % 50);
      const engine::Vector3 corners[4] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}};
      batch.Add(*material, *atlas, corners, {0, 0, 0.5f, 0.5f}, {});
    }
    batch.Flush(*device, engine::Matrix4x4::Identity());
  };
  Frame();
  frame();  // the first frame makes the device copies and grows the buffers
  EXPECT_EQ(AllocationsOf(frame), 0);
  EXPECT_EQ(device->draws().size(), 101u);
}

// The player's frame after the engine's: events, drawing, presenting.
TEST_F(RenderAllocationTest, SteadyFramesOfTheOffScreenDisplayAllocateNothing) {
  setenv("LP_NUM_THREADS", "2", 1);
  std::string error;
  auto display = engine::Display::Open(engine::DisplayKind::OffScreen, "allocation test", 64, 64, error);
  if (!display) GTEST_SKIP() << "no off-screen display: " << error;
  struct : engine::DisplayListener {
    void OnInput(const engine::InputEvent&) override {}
    void OnFocus(bool) override {}
    void OnCloseRequested() override {}
  } listener;
  AddCamera("world", 0);
  auto material = MaterialOf("Unlit/Transparent Colored", FourColours());
  for (int i = 0; i < 20; ++i) AddQuad("quad", material, {0, 0, static_cast<float>(i)});
  auto frame = [&] {
    display->PollEvents(listener);
    display->Draw();
    display->Present();
  };
  Frame();
  frame();
  EXPECT_EQ(AllocationsOf(frame), 0);
}

}  // namespace
