// The player's first scene draws the loading indicator: bar on its track,
// cue, percentage and the running icon, from one atlas made in code.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "ui/LoadingScreen.h"
#include "ui/TouchLoading.h"
#include "uikit/TextFixtures.h"
#include "uikit/UIDrawCall.h"
#include "uikit/UIPanel.h"

namespace {

class LoadingScreenTest : public testing_support::EngineFixture {};

TEST_F(LoadingScreenTest, TheIndicatorsWidgetsDrawInTheFirstScene) {
  engine::GameObject* screen = Holmfast::BuildLoadingScreen(text_test::DejaVu());
  Holmfast::TouchLoading* loading = Holmfast::TouchLoading::Instance().get();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->m_text->text(), "Verify local version");
  loading->Set(0.456f, "Downloading");
  EXPECT_FLOAT_EQ(loading->m_progress->fillAmount(), 0.456f);
  EXPECT_EQ(loading->m_progress_text->text(), "45%");
  Frame();
  auto* panel = screen->transform().Find("Panel")->gameObject()->GetComponent<uikit::UIPanel>();
  ASSERT_NE(panel, nullptr);
  // The atlas's track, bar and icon in one draw call, then the two texts on the font's texture.
  ASSERT_EQ(panel->drawCalls().size(), 2u);
  EXPECT_EQ(panel->drawCalls()[0]->quadCount(), 3);
  EXPECT_GT(panel->drawCalls()[1]->quadCount(), 10);
  ASSERT_NE(loading->m_icon->sprite(), nullptr);
  for (int frame = 0; frame < 8; ++frame) Frame(0.1);
  EXPECT_NE(loading->m_icon->sprite(), nullptr) << loading->m_icon->spriteName() << " is in the atlas";
}

}  // namespace
