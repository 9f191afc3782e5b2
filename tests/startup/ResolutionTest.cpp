/*
 * Checks how the height stored in the cache file main.json reaches GameManager's data and the
 * screen. The fixture poses as an Android device with a 2340x1080 display, and CheckResolution
 * runs the routine on a component while frames tick until it ends. One test follows a stored
 * height through to the screen size; the other goes through caches without a usable height and
 * expects the screen to stay as it was.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "startup/GameManager.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using engine::LogType;
using engine::Screen;
using Holmfast::GameManager;

namespace {

class ResolutionTest : public testing_support::EngineFixture {
 protected:
  ResolutionTest() {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::Application::SetFolders(dir / "app", dir / "data", dir / "app/StreamingAssets");
    Screen::SetDisplay({2340, 1080});
  }

  // Runs the routine to its end; the number of frames it took.
  void CheckResolution() {
    bool done = false;
    // The flag is a parameter and not a capture: a coroutine keeps its parameters in its own
    // frame, while captures stay behind in the lambda object.
    auto run = [](bool& done) -> engine::Routine {
      co_await GameManager::checkResolution();
      done = true;
    };
    engine::GameObject::Create("runner")->AddComponent<Runner>()->StartRoutine(run(done));
    ASSERT_TRUE(FramesUntil([&] { return done; }));
  }

  struct Runner final : engine::Component {};
  testing_support::TempDir dir;
};

TEST_F(ResolutionTest, TheStoredHeightIsApplied) {
  dir.Write("data/clientcatch/main.json", R"({"version":3,"resolution":720})");
  CheckResolution();
  EXPECT_EQ(GameManager::data().resolution, 720);
  // The width follows the proportions of the display: 720 * 2340 / 1080 = 1560.
  EXPECT_EQ(Screen::width(), 1560);
  EXPECT_EQ(Screen::height(), 720);
  EXPECT_EQ(Messages(LogType::Info), (std::vector<std::string>{"720", "720"})) << "the record's, then the fitting's";
}

TEST_F(ResolutionTest, MissingEmptyAndUnreadableCaches) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string error;  // part of the error line; empty: none
    int resolution;
  };
  // The case without a file has to come first, because the later ones write main.json into the
  // same folder and it stays there.
  const std::vector<Case> cases = {
      {"no file", std::nullopt, "", -1},
      {"empty file", "", "", -1},
      {"not JSON", "{resolution: 720", "parse error", -1},
      {"not an object", "[720]", "type_error", -1},
      {"no resolution member", R"({"other":1})", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    // The -1 marks a record that was not replaced. An object that lacks the member does replace
    // it, and so gives 0 instead.
    GameManager::data().resolution = -1;
    if (c.file) dir.Write("data/clientcatch/main.json", *c.file);
    CheckResolution();
    EXPECT_EQ(GameManager::data().resolution, c.resolution);
    EXPECT_EQ(Screen::height(), 1080) << "the screen is untouched";
    std::vector<std::string> errors = Messages(LogType::Error);
    if (c.error.empty()) {
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    }
  }
}

}  // namespace
