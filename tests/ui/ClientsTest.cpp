// Two clients in one process: each has its own loading indicator in use,
// widgets being handled and collected materials.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "support/ClientFixture.h"
#include "support/TestClient.h"
#include "ui/TouchLoading.h"
#include "ui/UtilEffects.h"
#include "ui/WidgetHandlers.h"
#include "uikit/text/UILabel.h"

using namespace Holmfast;

namespace {

// Keeps the state of two clients in one process apart: the TouchLoading instance, the sprite in
// SpriteHandlers::current() and the material set of UtilEffects. Client a fills them inside In(),
// b then has to find its own empty, and a second visit to a has to find a's values untouched. The
// order matters, as b's checks prove nothing until a has filled its side.
class UiClientsTest : public testing_support::ClientFixture {
 protected:
  testing_support::TestClient a, b;
};

TEST_F(UiClientsTest, EachClientHasItsOwnIndicatorHandledWidgetsAndMaterials) {
  uikit::UILabel* cueOfA = a.In([] {
    engine::GameObject* screen = engine::GameObject::Create("loading");
    // Inactive while the component is added, so m_text is in place before the object first becomes
    // active.
    screen->SetActive(false);
    auto* cue = screen->AddComponent<uikit::UILabel>();
    screen->AddComponent<TouchLoading>()->m_text = cue;
    screen->SetActive(true);
    SpriteHandlers::current() = engine::GameObject::Create("sprite")->AddComponent<uikit::UISprite>();
    UtilEffects::AddMaterial(std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Transparent Colored")));
    return cue;
  });
  // A copy, so that the comparison after b's Show would notice a changed cue.
  const std::string shown = cueOfA->text();
  b.In([] {
    EXPECT_EQ(TouchLoading::Instance().get(), nullptr);
    TouchLoading::Show(0.5f, "b's cue");
    EXPECT_EQ(SpriteHandlers::current(), nullptr) << "a's click in progress does not hold b's sprites";
    EXPECT_TRUE(UtilEffects::GetMaterialSet().empty());
  });
  EXPECT_EQ(cueOfA->text(), shown) << "b's cue goes to no indicator of a";
  a.In([] {
    EXPECT_NE(SpriteHandlers::current(), nullptr);
    EXPECT_EQ(UtilEffects::GetMaterialSet().size(), 1u);
    SpriteHandlers::current() = nullptr;
  });
}

}  // namespace
