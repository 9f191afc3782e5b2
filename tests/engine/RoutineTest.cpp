/*
 * Tests how the engine runs coroutine routines, and how a routine waits for file loads. The
 * fixture tests start a routine on the host component, advance frames by hand and look at what the
 * routine wrote through its reference parameters. The routine lambdas capture nothing: a coroutine
 * keeps its parameters, but not the captures of a closure that dies at the end of the statement.
 * What a routine refers to must therefore outlive its last resumption. A last test maps file URLs
 * to paths and needs no engine.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/io/Loader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "support/ZipPackage.h"

using namespace engine;
using testing_support::EngineFixture;

namespace {

struct Host : Component {};

class RoutineTest : public EngineFixture {
 protected:
  Host* host = GameObject::Create("host")->AddComponent<Host>();
  // Routines append here through a reference, so the order of entries is the order of execution
  // across waits.
  std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
  host->StartRoutine([](std::vector<std::string>& s) -> Routine {
    s.push_back("begin");
    co_await NextFrame{};
    s.push_back("frame1");
    co_await NextFrame{};
    s.push_back("frame2");
  }(steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
  Frame();
  EXPECT_EQ(steps.back(), "frame1");
  Frame();
  EXPECT_EQ(steps.back(), "frame2");
  // The body already ended in the frame that wrote "frame2"; the count is read one frame later.
  Frame();
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, WaitSecondsUsesScaledTimeAndRealtimeDoesNot) {
  bool scaled = false, real = false;
  host->StartRoutine([](bool& done) -> Routine {
    co_await WaitSeconds(1.0);
    done = true;
  }(scaled));
  host->StartRoutine([](bool& done) -> Routine {
    co_await WaitRealtime(1.0);
    done = true;
  }(real));
  engine->SetTimeScale(0);
  // Eleven frames of 0.1 s make 1.1 s of real time but, at scale 0, no scaled time, so the
  // realtime wait alone is over.
  Frames(11, 0.1);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  engine->SetTimeScale(1);
  // Scaled time starts to count here: nine frames reach 0.9 s, short of the one second, and the
  // next frame completes it.
  Frames(9, 0.1);
  EXPECT_FALSE(scaled);
  Frame(0.1);
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterTheGuiPass) {
  struct Gui : Component {
    std::vector<std::string>* s;
    void OnGUI() override { s->push_back("gui"); }
  };
  // The pointer must be set before the first frame, since OnGUI dereferences it without a check.
  GameObject::Create("g")->AddComponent<Gui>()->s = &steps;
  host->StartRoutine([](std::vector<std::string>& s) -> Routine {
    co_await EndOfFrame{};
    s.push_back("end");
    // A wait begun during the end-of-frame pass belongs to the next frame; if it resumed in the
    // same pass, "end2" would come before the second "gui".
    co_await EndOfFrame{};
    s.push_back("end2");
  }(steps));
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"gui", "end"}));
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"gui", "end", "gui", "end2"}));
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndParentContinuesWhenItEnds) {
  auto child = [](std::vector<std::string>& s) -> Routine {
    s.push_back("child");
    co_await NextFrame{};
    s.push_back("child done");
  };
  // The child lambda is passed by value, so the copy lives in the parent's coroutine frame across
  // the wait.
  host->StartRoutine([](std::vector<std::string>& s, auto child) -> Routine {
    s.push_back("parent");
    co_await child(s);
    s.push_back("parent done");
  }(steps, child));
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child"}));
  // One frame is enough for both: the child finishes and the parent goes on in the same frame.
  Frame();
  EXPECT_EQ(steps, (std::vector<std::string>{"parent", "child", "child done", "parent done"}));
}

TEST_F(RoutineTest, ErrorInNestedRoutineReachesParentAndEndsIt) {
  host->StartRoutine([](std::vector<std::string>& s) -> Routine {
    try {
      // The nested routine throws only after a wait, when it is resumed from a frame, and the
      // exception still surfaces at this co_await.
      co_await []() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("bad");
      }();
    } catch (const std::exception& e) {
      s.push_back(e.what());
    }
    co_await NextFrame{};
    throw std::runtime_error("uncaught");
  }(steps));
  // The first frame brings "bad" to the parent's catch; the second resumes the parent, whose own
  // exception nobody catches, so it is logged and the routine is removed.
  Frames(2);
  EXPECT_EQ(steps, (std::vector<std::string>{"bad"}));
  EXPECT_TRUE(Logged(LogType::Exception, "uncaught"));
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, StoppingOrDestroyingTheOwnerCancels) {
  int ticks = 0;
  auto counting = [](int& t) -> Routine {
    for (;;) {
      ++t;
      co_await NextFrame{};
    }
  };
  RoutineId id = host->StartRoutine(counting(ticks));
  Frames(2);
  // One tick at the start and one in each of two frames make 3.
  EXPECT_EQ(ticks, 3);
  host->StopRoutine(id);
  Frames(2);
  EXPECT_EQ(ticks, 3);

  host->StartRoutine(counting(ticks));
  GameObject::Destroy(host->gameObject());  // at the end of the next frame
  Frames(3);
  // The second routine ticks at once (4) and once more in the frame at whose end the owner goes
  // (5); the two later frames add nothing.
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(engine->routineCount(), 0u);
}

TEST_F(RoutineTest, AwaitsFileAndPackageLoads) {
  testing_support::TempDir dir;
  dir.Write("version.json", "{\"version\":\"1.0.0\"}\n");
  testing_support::WriteZip(dir / "game.apk", {{"assets/lua/a.txt", "inside"}});
  struct Result {
    std::string file, jar, missingFile, missingEntry;
  } result;
  // The four loads run one after another in one routine. A failed load does not throw at the
  // co_await: it resumes as usual and leaves its reason in error().
  host->StartRoutine([](const testing_support::TempDir& d, Result& r) -> Routine {
    auto file = Loader::Load("file://" + d.path() + "/version.json");
    co_await file;
    r.file = file->error().empty() ? file->text() : "error";
    auto jar = Loader::Load("jar:file://" + d.path() + "/game.apk!/assets/lua/a.txt");
    co_await jar;
    r.jar = jar->error().empty() ? jar->text() : "error";
    auto missing = Loader::Load("file://" + d.path() + "/none.json");
    co_await missing;
    r.missingFile = missing->error();
    auto missingEntry = Loader::Load("jar:file://" + d.path() + "/game.apk!/assets/none");
    co_await missingEntry;
    r.missingEntry = missingEntry->error();
  }(dir, result));
  // The routine refers to the local dir and result, so it has to finish before the test returns.
  EXPECT_TRUE(FramesUntil([&] { return engine->routineCount() == 0; }));
  EXPECT_EQ(result.file, "{\"version\":\"1.0.0\"}\n");
  EXPECT_EQ(result.jar, "inside");
  EXPECT_FALSE(result.missingFile.empty());
  EXPECT_NE(result.missingEntry.find("no such entry"), std::string::npos);
}

// Extra slashes before an absolute path shrink to one, while a path with a drive letter gets no
// slash in front.
TEST(LoaderPaths, FileUrlsMapToOnePath) {
  EXPECT_EQ(Loader::FilePathOf("file:///a/b"), "/a/b");
  EXPECT_EQ(Loader::FilePathOf("file:////a/b"), "/a/b");
  EXPECT_EQ(Loader::FilePathOf("file://C:/x"), "C:/x");
}

}  // namespace
