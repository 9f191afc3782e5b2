/*
 * Checks the loading indicator through four widgets built in code: what it shows on activation,
 * how Set and the static Show write to them, and how its icon steps through sprites as frames
 * pass. Build makes a fresh screen and points the fixture's members at its widgets, so a test
 * reads the widgets while it drives the indicator. The indicator in use is shared static state: a
 * later Build replaces the earlier one, and Show reaches the current one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "ui/TouchLoading.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace {

using Holmfast::TouchLoading;
using testing_support::EngineFixture;
using uikit::UILabel;
using uikit::UISprite;

// The loading screen as its layout describes it: the indicator and its four
// widgets, wired before the screen becomes active (as a scene load does).
// Which widgets the layout wires to the indicator.
struct Parts {
  bool text = true, progress = true, icon = true, progressText = true;
};

class TouchLoadingScreen : public EngineFixture {
 protected:
  // The fixture's members point at the new widgets even when parts leaves one unwired, so a test
  // can see that it was left alone.
  TouchLoading* Build(Parts parts = {}) {
    engine::GameObject* root = engine::GameObject::Create("loading");
    // Activation waits until the fields are set, because it writes the first cue and 0% into the
    // wired widgets.
    root->SetActive(false);
    auto child = [&](const char* name) {
      engine::GameObject* object = engine::GameObject::Create(name);
      object->transform().SetParent(&root->transform());
      return object;
    };
    text = child("text")->AddComponent<UILabel>();
    progress = child("progress")->AddComponent<UISprite>();
    icon = child("icon")->AddComponent<UISprite>();
    progressText = child("percent")->AddComponent<UILabel>();
    // Markers that differ from what activation shows, so an untouched widget can be told from a
    // written one.
    text->SetText("before");
    progressText->SetText("before");
    progress->SetFillAmount(0.5f);

    TouchLoading* loading = root->AddComponent<TouchLoading>();
    if (parts.text) loading->m_text = text;
    if (parts.progress) loading->m_progress = progress;
    if (parts.icon) loading->m_icon = icon;
    if (parts.progressText) loading->m_progress_text = progressText;
    root->SetActive(true);
    return loading;
  }

  UILabel* text = nullptr;
  UISprite* progress = nullptr;
  UISprite* icon = nullptr;
  UILabel* progressText = nullptr;
};

TEST_F(TouchLoadingScreen, RegistersItselfAndShowsTheFirstCueWhenCreated) {
  TouchLoading* loading = Build();
  EXPECT_EQ(TouchLoading::Instance().get(), loading);
  EXPECT_EQ(text->text(), "Verify local version");
  EXPECT_FLOAT_EQ(progress->fillAmount(), 0.0f);
  EXPECT_EQ(progressText->text(), "0%");

  TouchLoading* later = Build();
  EXPECT_EQ(TouchLoading::Instance().get(), later) << "the last created indicator is the one in use";
}

TEST_F(TouchLoadingScreen, ShowsProgressAsAFilledBarAndAPercentRoundedDown) {
  TouchLoading* loading = Build();
  struct Case {
    float pro;
    std::string percent;
  };
  // The float nearest 0.29 lies just below it: multiplied by 100 in double it would cut down to
  // 28, while the single-precision product rounds to 29. 0.999 gives 99, so the percentage is cut,
  // not rounded to nearest.
  for (const Case& c : std::vector<Case>{{0.456f, "45%"}, {1.0f, "100%"}, {0.29f, "29%"}, {0.999f, "99%"}}) {
    loading->Set(c.pro, "cue");
    EXPECT_FLOAT_EQ(progress->fillAmount(), c.pro);
    EXPECT_EQ(progressText->text(), c.percent) << c.pro;
    EXPECT_EQ(text->text(), "cue");
  }
}

// The chain stops at the first missing widget.
TEST_F(TouchLoadingScreen, AMissingWidgetEndsTheChain) {
  struct Case {
    const char* name;
    Parts parts;
    float fill;
    std::string text, percent;
  };
  // Set writes the bar, then the cue, then the percentage. Without the bar nothing changes and the
  // fill stays 0.5; without the cue the bar still reaches 1.
  const std::vector<Case> cases = {
      {"no progress bar", {.progress = false}, 0.5f, "before", "before"},
      {"no cue text", {.text = false}, 1.0f, "before", "before"},
      {"no percentage", {.progressText = false}, 1.0f, "Client version information read failed", "before"},
  };
  for (const Case& c : cases) {
    TouchLoading* loading = Build(c.parts);
    // Activation has already written to the wired widgets, so the markers go in again before Set.
    text->SetText("before");
    progressText->SetText("before");
    progress->SetFillAmount(0.5f);
    loading->Set(1, "Client version information read failed");
    EXPECT_FLOAT_EQ(progress->fillAmount(), c.fill) << c.name;
    EXPECT_EQ(text->text(), c.text) << c.name;
    EXPECT_EQ(progressText->text(), c.percent) << c.name;
  }
}

TEST_F(TouchLoadingScreen, ShowUsesTheCurrentIndicatorAndIsSafeWithoutOne) {
  TouchLoading::Show(0.5f, "nobody listens");  // no indicator yet: nothing happens
  Build();
  TouchLoading::Show(0.5f, "Start restoring the client to the original version");
  EXPECT_EQ(text->text(), "Start restoring the client to the original version");
  EXPECT_EQ(progressText->text(), "50%");
}

// Frames of 1/16 s against the default step of 0.1 s: a new icon frame every
// second frame. Frames of 1/8 s: one every frame.
TEST_F(TouchLoadingScreen, TheIconRunsThroughItsNumberedSprites) {
  struct Case {
    int count;
    double dt;
    int frames;
    std::vector<std::string> shown;
  };
  // A frame of 0.125 s passes the 0.1 s step by itself. At 0.0625 s the first frame falls short
  // and the second reaches 0.125. The excess is dropped: carried over, it would bring run3 in the
  // fifth frame instead of the sixth.
  const std::vector<Case> cases = {
      {7, 0.125, 9, {"run1", "run2", "run3", "run4", "run5", "run6", "run7", "run1", "run2"}},
      {3, 0.125, 5, {"run1", "run2", "run3", "run1", "run2"}},
      {7, 0.0625, 6, {"", "run1", "run1", "run2", "run2", "run3"}},
  };
  for (const Case& c : cases) {
    TouchLoading* loading = Build();
    loading->m_iconCount = c.count;
    icon->SetSpriteName("");
    std::vector<std::string> shown;
    for (int i = 0; i < c.frames; ++i) {
      Frame(c.dt);
      shown.push_back(icon->spriteName());
    }
    EXPECT_EQ(shown, c.shown) << "count " << c.count << ", frame time " << c.dt;
    // Only the last indicator's icon should run in the next case.
    engine::GameObject::Destroy(loading->gameObject());
    Frame(0);
  }
}

}  // namespace
