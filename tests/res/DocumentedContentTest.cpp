// The worked example of docs/content.md is real: its template and scene, packed
// by the pack tool's library with the component the page registers, load and
// read back as the page says; its manifest sample parses.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture2D.h"
#include "res/ContentPage.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace {

// The game component the page's example registers, as the page shows it.
struct IconView : engine::Component {
  // Shared ownership: the component keeps the icon it points to alive.
  std::shared_ptr<engine::Texture2D> texture;
  engine::Ref<uikit::UILabel> caption;
};

// The pack tool reads the templates against the registered classes, so this must be in place
// before the bundles are built. The two strings are the field names through which a template sets
// the members.
void RegisterIconView(engine::ClassRegistry& registry) {
  registry.Class<IconView, engine::Component>("IconView", "Game")
      .Field("texture", &IconView::texture)
      .Field("caption", &IconView::caption);
}

class DocumentedContentTest : public testing_support::EngineFixture {
 protected:
  // Both registrations come before any test body runs BuildAssetBundles.
  void SetUp() override {
    Holmfast::RegisterHostClasses();
    engine::ClassRegistry::Instance().AddRegistrar(&RegisterIconView);
  }
  testing_support::TempDir dir;
};

TEST_F(DocumentedContentTest, TheExampleTemplateAndScenePackAndLoadAsThePageSays) {
  content_page::Page page = content_page::Read();
  // Stops the test here if the page lacks a sample; the `page.sources[...]` lookup further down
  // would otherwise insert an empty string and parse that.
  ASSERT_TRUE(page.sources.contains("ui/login/loginpanel.template.json"));
  ASSERT_TRUE(page.sources.contains("scenes/town/town.scene.json"));
  // The login panel and the town; the shop's section has a test of its own.
  for (auto& [path, json] : page.sources)
    if (!path.starts_with("ui/shop/")) dir.Write("src/" + path, json);
  // 2 x 2 pixels at four bytes each make the 16 bytes, all 255. The width of 2 is what identifies
  // this icon after loading.
  auto icon = engine::Texture2D(2, 2, std::vector<std::uint8_t>(16, 255)).EncodeToPNG();
  dir.Write("src/ui/texture/common/icon.png", std::string(icon.begin(), icon.end()));
  Holmfast::BuildAssetBundles(dir / "src", dir / "out");

  std::string error;
  // The common bundle goes first because the panel's texture lies in it and has to be findable
  // among the loaded bundles when the panel is read.
  for (const char* name : {"ui/texture/common.bundle3d", "ui/login.bundle3d", "scenes/town.bundle3d"}) {
    auto bundle = engine::AssetBundle::LoadFromFile(dir / ("out/" + std::string(name)), error);
    ASSERT_TRUE(bundle) << error;
    ASSERT_TRUE(engine::AssetBundle::AddLoaded(bundle, error)) << error;
  }
  auto asset = engine::AssetBundle::FindLoaded("ui/login.bundle3d")->LoadAsset("loginpanel");
  // `panel` only borrows the object; `asset` must stay in scope as long as the panel and the
  // pointers taken from it are used.
  auto* panel = dynamic_cast<engine::GameObject*>(asset.get());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "LoginPanel");
  EXPECT_EQ(panel->layer, 5);
  auto* view = panel->GetComponent<IconView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->texture, nullptr) << "the icon of the common bundle";
  EXPECT_EQ(view->texture->width(), 2);
  auto* title = panel->transform().Find("title");
  ASSERT_NE(title, nullptr);
  // Pointer equality: the caption has to be the label on the panel's own child, not an equal one
  // elsewhere.
  EXPECT_EQ(view->caption.get(), title->gameObject()->GetComponent<uikit::UILabel>());
  EXPECT_EQ(title->gameObject()->GetComponent<uikit::UILabel>()->text(), "Welcome");
  auto* progress = panel->transform().Find("progress")->gameObject();
  EXPECT_FALSE(progress->activeSelf());
  EXPECT_FLOAT_EQ(progress->GetComponent<uikit::UISprite>()->fillAmount(), 0.25f);

  // As the page's script does it.
  auto* copy = engine::GameObject::Instantiate(*panel);
  EXPECT_EQ(copy->name(), "LoginPanel(Clone)");
  // A plain copy of the field would still point at the template's label. The clone's caption has
  // to lead to the title inside the clone.
  EXPECT_EQ(copy->GetComponent<IconView>()->caption.get(),
            copy->transform().Find("title")->gameObject()->GetComponent<uikit::UILabel>());

  // The scene is read from the page's own JSON, not from the packed bundle, with its asset
  // references looked up through AssetBundle::ResolveReference.
  auto scene = engine::ReadScene(page.sources["scenes/town/town.scene.json"], engine::AssetBundle::ResolveReference);
  ASSERT_EQ(scene->roots.size(), 2u);
  EXPECT_EQ(scene->roots[0]->name(), "UIRoot");
}

TEST_F(DocumentedContentTest, TheManifestSampleParses) {
  content_page::Page page = content_page::Read();
  std::string error;
  auto manifest = engine::AssetBundleManifest::Parse(page.manifestSample, error);
  ASSERT_TRUE(manifest) << error;
  // Names inside a manifest carry no area prefix, the form the loader tests expect of `_realPath`
  // and `_deps`.
  EXPECT_EQ(manifest->GetAllDependencies("main/login.bundle3d"), std::vector<std::string>{"texture/common.bundle3d"});
}

}  // namespace
