// Two clients in one process: each has its own engine, clock, scene, screen,
// input and log listeners, and the client current on a thread is the one
// its code reaches.
#include "engine/core/ClientContext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace {

using engine::ClientContext;

struct Counter : engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

// One client: its context, and in it an engine on a manual clock.
struct Client {
  ClientContext context;
  engine::ManualClock* clock = nullptr;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> heard;

  Client() {
    ClientContext::Scope in(context);
    auto manual = std::make_unique<engine::ManualClock>();
    clock = manual.get();
    engine = std::make_unique<engine::Engine>(std::move(manual));
    engine::Log::SetConsoleEnabled(false);
    engine::Log::AddListener([this](engine::LogType, std::string_view message) { heard.emplace_back(message); });
  }
  ~Client() {
    ClientContext::Scope in(context);
    engine.reset();
  }
  void Frame() {
    ClientContext::Scope in(context);
    clock->Advance(1.0 / 30);
    engine->Tick();
  }
};

TEST(ClientContextTest, TwoClientsKeepTheirOwnEngineSceneScreenInputAndLog) {
  Client a, b;
  Counter* counterA = nullptr;
  {
    ClientContext::Scope in(a.context);
    counterA = engine::GameObject::Create("player")->AddComponent<Counter>();
    engine::Screen::SetResolution(320, 200, false);
    engine::Input::Inject(engine::InputEvent::Key(engine::KeyCode::Space, true));
    engine::Log::Info("a speaks");
  }
  {
    ClientContext::Scope in(b.context);
    engine::Screen::SetResolution(640, 480, false);
    engine::Log::Info("b speaks");
  }
  for (int i = 0; i < 3; ++i) a.Frame();
  b.Frame();

  EXPECT_EQ(counterA->updates, 3) << "b's frame does not run a's scene";
  {
    ClientContext::Scope in(a.context);
    EXPECT_EQ(engine::Time::frameCount(), 3);
    EXPECT_EQ(engine::Screen::width(), 320);
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Space));
    EXPECT_NE(engine::GameObject::Find("player"), nullptr);
  }
  {
    ClientContext::Scope in(b.context);
    EXPECT_EQ(engine::Time::frameCount(), 1);
    EXPECT_EQ(engine::Screen::width(), 640);
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Space));
    EXPECT_EQ(engine::GameObject::Find("player"), nullptr);
  }
  EXPECT_EQ(a.heard, std::vector<std::string>{"a speaks"});
  EXPECT_EQ(b.heard, std::vector<std::string>{"b speaks"});
}

TEST(ClientContextTest, AClientHoldsOneEngineAndAScopeEndsWhereItBegan) {
  ClientContext client;
  EXPECT_FALSE(engine::Engine::Exists()) << "the process's own client has no engine yet";
  {
    ClientContext::Scope in(client);
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    EXPECT_EQ(&engine.context(), &client);
    EXPECT_THROW(engine::Engine second(std::make_unique<engine::ManualClock>()), std::logic_error);
    EXPECT_TRUE(engine::Engine::Exists());
  }
  EXPECT_FALSE(engine::Engine::Exists());
}

TEST(ClientContextTest, AnotherThreadReachesTheClientItEnters) {
  ClientContext client;
  {
    ClientContext::Scope in(client);
    engine::Screen::SetResolution(123, 45, false);
  }
  int seen = 0, seenOutside = 0;
  std::thread worker([&] {
    seenOutside = engine::Screen::width();
    ClientContext::Scope in(client);
    seen = engine::Screen::width();
  });
  worker.join();
  EXPECT_EQ(seen, 123);
  EXPECT_NE(seenOutside, 123) << "a thread that enters no client reaches the process's own";
}

}  // namespace
