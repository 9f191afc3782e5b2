// The worked example of docs/content.md is real: its template and scene, packed
// by the pack tool's library with the component the page registers, load and
// read back as the page says; its manifest sample parses.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Content.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/reflect/ClassRegistry.h"
#include "engine/render/Texture2D.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "uikit/UISprite.h"
#include "uikit/text/UILabel.h"

namespace {

// The game component the page's example registers, as the page shows it.
struct IconView : engine::Component {
  std::shared_ptr<engine::Texture2D> texture;
  engine::Ref<uikit::UILabel> caption;
};

void RegisterIconView(engine::ClassRegistry& registry) {
  registry.Class<IconView, engine::Component>("IconView", "Game")
      .Field("texture", &IconView::texture)
      .Field("caption", &IconView::caption);
}

struct Page {
  std::map<std::string, std::string> sources;  // "ui/login/loginpanel.template.json" -> its JSON block
  std::string manifestSample;                  // the JSON block of the "Manifests" section
};

// The JSON blocks of the page: one introduced by a line naming `SRC/<path>`
// is that source file; the first one of the "Manifests" section is the
// manifest sample.
Page ReadPage() {
  auto text = engine::files::ReadText(HOLMFAST_CONTENT_DOC);
  if (!text) throw std::runtime_error("cannot read " HOLMFAST_CONTENT_DOC);
  Page page;
  std::istringstream lines(*text);
  std::string line, source, section, block;
  bool inJson = false;
  const std::regex names(R"(^`SRC/([^`]+)`)");
  for (std::smatch match; std::getline(lines, line);) {
    if (inJson) {
      if (line == "```") {
        inJson = false;
        if (!source.empty()) page.sources[source] = block;
        else if (section == "### Manifests" && page.manifestSample.empty()) page.manifestSample = block;
        source.clear();
      } else {
        block += line + "\n";
      }
    } else if (line == "```json") {
      inJson = true;
      block.clear();
    } else if (line.starts_with("#")) {
      section = line;
    } else if (std::regex_search(line, match, names)) {
      source = match[1];
    }
  }
  return page;
}

class DocumentedContentTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    Holmfast::RegisterHostClasses();
    engine::ClassRegistry::Instance().AddRegistrar(&RegisterIconView);
  }
  testing_support::TempDir dir;
};

TEST_F(DocumentedContentTest, TheExampleTemplateAndScenePackAndLoadAsThePageSays) {
  Page page = ReadPage();
  ASSERT_TRUE(page.sources.contains("ui/login/loginpanel.template.json"));
  ASSERT_TRUE(page.sources.contains("scenes/town/town.scene.json"));
  for (auto& [path, json] : page.sources) dir.Write("src/" + path, json);
  auto icon = engine::Texture2D(2, 2, std::vector<std::uint8_t>(16, 255)).EncodeToPNG();
  dir.Write("src/ui/texture/common/icon.png", std::string(icon.begin(), icon.end()));
  Holmfast::BuildAssetBundles(dir / "src", dir / "out");

  std::string error;
  for (const char* name : {"ui/texture/common.bundle3d", "ui/login.bundle3d", "scenes/town.bundle3d"}) {
    auto bundle = engine::AssetBundle::LoadFromFile(dir / ("out/" + std::string(name)), error);
    ASSERT_TRUE(bundle) << error;
    ASSERT_TRUE(engine::AssetBundle::AddLoaded(bundle, error)) << error;
  }
  auto asset = engine::AssetBundle::FindLoaded("ui/login.bundle3d")->LoadAsset("loginpanel");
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
  EXPECT_EQ(view->caption.get(), title->gameObject()->GetComponent<uikit::UILabel>());
  EXPECT_EQ(title->gameObject()->GetComponent<uikit::UILabel>()->text(), "Welcome");
  auto* progress = panel->transform().Find("progress")->gameObject();
  EXPECT_FALSE(progress->activeSelf());
  EXPECT_FLOAT_EQ(progress->GetComponent<uikit::UISprite>()->fillAmount(), 0.25f);

  // As the page's script does it.
  auto* copy = engine::GameObject::Instantiate(*panel);
  EXPECT_EQ(copy->name(), "LoginPanel(Clone)");
  EXPECT_EQ(copy->GetComponent<IconView>()->caption.get(),
            copy->transform().Find("title")->gameObject()->GetComponent<uikit::UILabel>());

  auto scene = engine::ReadScene(page.sources["scenes/town/town.scene.json"], engine::AssetBundle::ResolveReference);
  ASSERT_EQ(scene->roots.size(), 2u);
  EXPECT_EQ(scene->roots[0]->name(), "UIRoot");
}

TEST_F(DocumentedContentTest, TheManifestSampleParses) {
  Page page = ReadPage();
  std::string error;
  auto manifest = engine::AssetBundleManifest::Parse(page.manifestSample, error);
  ASSERT_TRUE(manifest) << error;
  EXPECT_EQ(manifest->GetAllDependencies("main/login.bundle3d"), std::vector<std::string>{"texture/common.bundle3d"});
}

}  // namespace
