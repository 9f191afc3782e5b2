// Two clients in one process: each has its own engine, clock, scene, screen,
// input and log listeners, and the client current on a thread is the one
// its code reaches.
#include "engine/core/ClientContext.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "support/TestClient.h"

namespace {

using engine::ClientContext;

struct Counter : engine::Component {
  int updates = 0;
  void Update() override { ++updates; }
};

using Client = testing_support::TestClient;

TEST(ClientContextTest, TwoClientsKeepTheirOwnEngineSceneScreenInputAndLog) {
  Client a, b;
  Counter* counterA = nullptr;
  {
    // While this scope lives, calls that name no client, such as Screen::SetResolution, reach a.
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
  // The frame counts differ on purpose: with a shared clock both clients would read 4 instead of 3
  // and 1.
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
  EXPECT_EQ(a.Messages(engine::LogType::Info), std::vector<std::string>{"a speaks"});
  EXPECT_EQ(b.Messages(engine::LogType::Info), std::vector<std::string>{"b speaks"});
}

TEST(ClientContextTest, AClientHoldsOneEngineAndAScopeEndsWhereItBegan) {
  ClientContext client;
  EXPECT_FALSE(engine::Engine::Exists()) << "the process's own client has no engine yet";
  {
    // Declared before the engine, so it ends after it: the engine is destroyed while its client is
    // still current.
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
    // Read before the scope is entered: the current client belongs to each thread, and a new
    // thread does not inherit the one its creator was in.
    seenOutside = engine::Screen::width();
    ClientContext::Scope in(client);
    seen = engine::Screen::width();
  });
  worker.join();
  EXPECT_EQ(seen, 123);
  EXPECT_NE(seenOutside, 123) << "a thread that enters no client reaches the process's own";
}

// Reads the screen of whichever client is current when it runs.
struct ScreenReader : engine::Component {
  int width = 0;
  void Update() override { width = engine::Screen::width(); }
};

TEST(ClientContextTest, AnEngineRunsItsFramesInItsOwnClient) {
  Client a, b;
  ScreenReader* reader = nullptr;
  {
    ClientContext::Scope in(a.context);
    engine::Screen::SetResolution(320, 200, false);
    reader = engine::GameObject::Create("reader")->AddComponent<ScreenReader>();
  }
  {
    ClientContext::Scope in(b.context);
    engine::Screen::SetResolution(640, 480, false);
    a.clock->Advance(1.0 / 30);
    // Ticked directly with b current, so the engine itself has to switch to a for the frame and
    // back.
    a.engine->Tick();
  }
  EXPECT_EQ(reader->width, 320) << "a's frame, ticked while b is current, reads a's screen";
}

// Notes which client is current when it ends.
ClientContext* currentAtEnd = nullptr;
struct Farewell {
  ~Farewell() { currentAtEnd = &ClientContext::Current(); }
};

TEST(ClientContextTest, StateEndsInItsOwnClient) {
  auto client = std::make_unique<ClientContext>();
  // The first Get makes the state. Without it there would be no destructor to run, and
  // currentAtEnd would stay null.
  client->Get<Farewell>();
  ClientContext* ending = client.get();
  client.reset();
  // The client is gone by now, so the pointer is only compared, not followed.
  EXPECT_EQ(currentAtEnd, ending) << "a state's end reaches the client it belongs to, not the process's";
}

// Records, in one list, the work done in a client and the end of its state.
struct Ledger {
  // Lines may come from the worker thread and from the thread that destroys the client.
  std::mutex mutex;
  std::vector<std::string> lines;
  void Note(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
};
// Noted's destructor takes no arguments, so it finds the list here. The test must set this before
// the state ends, and the list must outlive the client.
Ledger* ledger = nullptr;
struct Noted {
  int work = 0;
  ~Noted() { ledger->Note("state ends after " + std::to_string(work) + " work"); }
};

TEST(ClientContextTest, AClientEndsOnlyAfterTheWorkThatClaimsIt) {
  Ledger book;
  ledger = &book;
  auto client = std::make_unique<ClientContext>();
  client->Get<Noted>();
  std::promise<void> ending;
  // The claim is taken while the closure is built, on this thread, so it is in place before the
  // reset below. It is released when the closure is destroyed; without it the worker could enter a
  // client that is already gone.
  std::thread worker([claim = ClientContext::Claim(*client), started = ending.get_future()]() mutable {
    started.wait();
    ClientContext::Scope in(claim.context());
    ++ClientContext::Current().Get<Noted>().work;
    ledger->Note("work done");
  });
  // Releases the worker just before the reset, so that its work and the client's end compete. The
  // expected order of lines must hold whichever thread gets ahead.
  ending.set_value();
  client.reset();
  worker.join();
  EXPECT_EQ(book.lines, (std::vector<std::string>{"work done", "state ends after 1 work"}));
}

// Many kinds of state, made one after another while other threads look one up.
template <int N>
struct Kind {
  // One more than N, so even Kind<0> has a value that differs from zeroed memory.
  int value = N + 1;
};

// The fold calls Get once for each N. Each Kind<N> is a type of its own and so adds a new state to
// the client, except Kind<0>, which exists already.
template <int... N>
int MakeKinds(ClientContext& client, std::integer_sequence<int, N...>) {
  return (client.Get<Kind<N>>().value + ...);
}

TEST(ClientContextTest, OtherThreadsLookUpStateWhileMoreIsMade) {
  ClientContext client;
  client.Get<Kind<0>>();
  std::atomic<bool> making{true};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i)
    readers.emplace_back([&] {
      // The check comes after the lookup, so each reader looks at least once even if all the
      // states are made before it starts.
      do {
        if (client.Get<Kind<0>>().value != 1) ++wrong;
      } while (making);
    });
  const int sum = MakeKinds(client, std::make_integer_sequence<int, 64>{});
  making = false;
  for (auto& reader : readers) reader.join();
  // The values run from 1 to 64, which add up to 2080.
  EXPECT_EQ(sum, 64 * 65 / 2);
  EXPECT_EQ(wrong, 0);
}

}  // namespace

