// The asset watcher of the desktop player on the manual clock: real source
// trees packed by the bundle builder, the bundles loaded as the game loads
// them, then a source edited and the running assets looked at frame by frame.
#include "tools/pack/AssetWatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "startup/Bindings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "uikit/UIAtlas.h"
#include "uikit/UIDrawCall.h"
#include "uikit/UIPanel.h"
#include "uikit/UISprite.h"

using namespace Holmfast;
using testing_support::TempDir;

namespace {

// The channels are declared in the byte order Png() writes them, four bytes a pixel, so {0, 0,
// 255, 255} goes out as opaque blue.
struct Rgba {
  std::uint8_t r, g, b, a;
};
// kClear fills the second pixel at the start, so if only the sprite table were swapped,
// DotColour() would read 0,0,0 there and not blue.
constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// A PNG of `width` x 1 pixels, one colour each.
std::string Png(const std::vector<Rgba>& row) {
  std::vector<std::uint8_t> pixels;
  for (const Rgba& p : row) pixels.insert(pixels.end(), {p.r, p.g, p.b, p.a});
  auto bytes = engine::Texture2D(static_cast<int>(row.size()), 1, pixels).EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

// The atlas table of one 1x1 sprite "dot" at `x`.
std::string Table(int x) {
  // Only `x` varies. The table is always 2 by 1, so 0 and 1 are the places inside it, whatever
  // width the PNG has.
  return R"({"width": 2, "height": 1, "sprites": [{"name": "dot", "x": )" + std::to_string(x) +
         R"(, "y": 0, "width": 1, "height": 1}]})";
}

// The name goes into the JSON unescaped, so it must hold no quotes or backslashes. The atlas is
// named by its source path without ".template.json", which makes the card depend on another
// bundle.
std::string Card(const std::string& spriteName) {
  return R"({"name": "card", "components": [{"type": "UISprite", "fields": {"atlas": {"asset": "ui/atlas/atlas"},
    "spriteName": ")" + spriteName + R"("}}]})";
}

// "demo" comes from demo.png and "demo.atlas" from demo.atlas.json. They are separate assets of
// one bundle, so a test can edit either alone.
constexpr const char* kAtlas = R"({"name": "atlas", "components": [{"type": "UIAtlas", "fields": {
  "texture": {"asset": "ui/atlas/demo"}, "spriteTable": {"asset": "ui/atlas/demo.atlas"}}}]})";

class AssetWatcherTest : public testing_support::EngineFixture {
 protected:
  // Both bundles are registered before the card is loaded, because its atlas field points into the
  // other one. The atlas and texture are then taken from the card's own sprite, so the tests look
  // at the objects in use and not at second copies. Watch() comes last, when the output already
  // matches the sources, so a later write is the first difference.
  AssetWatcherTest() {
    RegisterHostClasses();
    tmp.Write("src/ui/atlas/demo.png", Png({kRed, kClear}));
    tmp.Write("src/ui/atlas/demo.atlas.json", Table(0));
    tmp.Write("src/ui/atlas/atlas.template.json", kAtlas);
    tmp.Write("src/ui/cards/card.template.json", Card("dot"));
    BuildAssetBundles(tmp / "src", tmp / "out");
    atlasBundle = Load("ui/atlas.bundle3d");
    cardBundle = Load("ui/cards.bundle3d");
    card = std::dynamic_pointer_cast<engine::GameObject>(cardBundle->LoadAsset("card"));
    atlas = card->GetComponent<uikit::UISprite>()->atlas();
    texture = atlas->texture();
    watcher = engine::GameObject::Create("AssetWatcher")->AddComponent<AssetWatcher>();
    watcher->Watch(tmp / "src", tmp / "out");
  }

  std::shared_ptr<engine::AssetBundle> Load(const std::string& name) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(tmp / ("out/" + name), error);
    // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that yields a
    // value. A null bundle stops at the `&&` and is never registered.
    EXPECT_TRUE(bundle && engine::AssetBundle::AddLoaded(bundle, error)) << error;
    return bundle;
  }

  // The colour of the texture at the atlas's sprite "dot".
  std::string DotColour() const {
    const uikit::UISpriteData* dot = atlas->GetSprite("dot");
    if (!dot) return "no sprite";
    const auto& pixels = texture->GetRawTextureData();
    // Four bytes a pixel, row by row: in a texture 2 wide, a dot at x 1, y 0 starts at byte (0 * 2
    // + 1) * 4 = 4. Alpha is left out of the result.
    const std::size_t at = (static_cast<std::size_t>(dot->y) * texture->width() + dot->x) * 4;
    return std::to_string(pixels[at]) + "," + std::to_string(pixels[at + 1]) + "," + std::to_string(pixels[at + 2]);
  }

  // Declared first, so the directory object is destroyed after the bundles and assets below.
  TempDir tmp;
  std::shared_ptr<engine::AssetBundle> atlasBundle, cardBundle;
  std::shared_ptr<engine::GameObject> card;
  std::shared_ptr<uikit::UIAtlas> atlas;
  std::shared_ptr<engine::Texture2D> texture;
  AssetWatcher* watcher = nullptr;
};

TEST_F(AssetWatcherTest, AnAtlasWhoseSpriteMovesToABluePixelShowsItInTheNextFrameOnTheSameObjects) {
  // A copy of the card on screen: the left edge of what its panel draws, in texture coordinates.
  auto* panel = engine::GameObject::Create("panel")->AddComponent<uikit::UIPanel>();
  engine::GameObject::Instantiate(*card, &panel->transform());
  // Each call updates the panels before it reads the vertices, so the result is never left over
  // from an earlier frame. With nothing drawn it gives -1, which neither expected edge can match.
  const auto drawnLeft = [panel] {
    uikit::UIPanel::UpdateAll();
    if (panel->drawCalls().empty()) return -1.0f;
    float left = 1;
    for (const engine::Vertex& vertex : panel->drawCalls()[0]->vertices()) left = std::min(left, vertex.u);
    return left;
  };
  Frame();
  ASSERT_EQ(drawnLeft(), 0.0f);
  ASSERT_EQ(DotColour(), "255,0,0");
  tmp.Write("src/ui/atlas/demo.png", Png({kRed, kBlue}));
  tmp.Write("src/ui/atlas/demo.atlas.json", Table(1));
  // The clock has moved too little for a look at the tree; the next 0.2 s bring the time since the
  // edit to 0.3 s, past the interval.
  Frame(0.1);
  EXPECT_EQ(watcher->reloads(), 0) << "the tree is looked at every 0.25 s";
  EXPECT_EQ(DotColour(), "255,0,0");
  Frame(0.2);
  EXPECT_EQ(watcher->reloads(), 1);
  EXPECT_EQ(DotColour(), "0,0,255");
  // Pixel 1 of 2 begins at 1 / 2 = 0.5, which a float holds exactly, so plain equality will do.
  EXPECT_EQ(drawnLeft(), 0.5f) << "the copy on screen draws the sprite's new place";
  EXPECT_EQ(card->GetComponent<uikit::UISprite>()->atlas(), atlas) << "the sprite keeps its atlas";
  EXPECT_EQ(atlas->texture(), texture) << "the same texture, with the new pixels";
  EXPECT_TRUE(Logged(engine::LogType::Info,
                     "assets changed: packed 4 assets into 2 bundles; rewrote 2 files; swapped in: "
                     "ui/atlas.bundle3d (demo, demo.atlas)"))
      << "the bundle and its area's manifest are rewritten";
  // Each step is longer than the interval, so the unchanged tree gets its chance to be packed
  // again.
  Frames(5, 0.3);
  EXPECT_EQ(watcher->reloads(), 1) << "nothing changed since";
}

TEST_F(AssetWatcherTest, ATextureIsReplacedInPlaceAndTheFileTheGameLoadsIsTheNewOne) {
  // Twice the old width, so the same texture object must take a new size too. The table is
  // untouched and the dot stays at x 0, now blue.
  tmp.Write("src/ui/atlas/demo.png", Png({kBlue, kBlue, kRed, kRed}));
  Frame(0.3);
  EXPECT_EQ(atlasBundle->LoadAsset("demo"), texture);
  EXPECT_EQ(texture->width(), 4);
  EXPECT_EQ(DotColour(), "0,0,255");
  std::string error;
  auto written = engine::AssetBundle::LoadFromFile(tmp / "out/ui/atlas.bundle3d", error);
  ASSERT_TRUE(written) << error;
  // `written` is a second reading from disk and is not registered, so this compares the file's
  // entry with the one the running bundle holds.
  EXPECT_EQ(*written->Find("demo"), *atlasBundle->Find("demo"));
}

TEST_F(AssetWatcherTest, ATemplateChangesForTheNextCopyWhileTheCopiesMadeBeforeKeepTheirValues) {
  engine::GameObject* before = engine::GameObject::Instantiate(*card);
  // The atlas has no sprite "ring"; only the field's value is compared, nothing is drawn.
  tmp.Write("src/ui/cards/card.template.json", Card("ring"));
  Frame(0.3);
  EXPECT_EQ(cardBundle->LoadAsset("card"), card) << "whoever holds the template holds the new one";
  EXPECT_EQ(before->GetComponent<uikit::UISprite>()->spriteName(), "dot");
  engine::GameObject* after = engine::GameObject::Instantiate(*card);
  EXPECT_EQ(after->GetComponent<uikit::UISprite>()->spriteName(), "ring");
  EXPECT_EQ(after->GetComponent<uikit::UISprite>()->atlas(), atlas);
  EXPECT_TRUE(Logged(engine::LogType::Info,
                     "assets changed: packed 4 assets into 2 bundles; rewrote 2 files; swapped in: "
                     "ui/cards.bundle3d (card)"));
}

TEST_F(AssetWatcherTest, ASourceThatDoesNotPackIsReportedAndChangesNothingUntilItIsMended) {
  const std::string bundleBefore = tmp.Read("out/ui/atlas.bundle3d");
  // This edit is good by itself. It is held back because the card beside it fails, which shows
  // that a reload applies all or nothing.
  tmp.Write("src/ui/atlas/demo.png", Png({kBlue, kBlue}));
  tmp.Write("src/ui/cards/card.template.json", R"({"name": "card", "components": [{"type": "NoSuchClass"}]})");
  Frame(0.3);
  EXPECT_EQ(watcher->reloads(), 0);
  EXPECT_TRUE(LoggedContaining(engine::LogType::Error, "asset reload skipped, the running assets stay: " +
                                                           (tmp / "src/ui/cards/card.template.json") + ": "));
  EXPECT_EQ(DotColour(), "255,0,0");
  EXPECT_EQ(tmp.Read("out/ui/atlas.bundle3d"), bundleBefore);
  EXPECT_EQ(card->GetComponent<uikit::UISprite>()->spriteName(), "dot");

  // The card is back to its first text, so the reload that follows is owed to the blue pixels
  // written earlier: the failed attempt must not have marked them as seen.
  tmp.Write("src/ui/cards/card.template.json", Card("dot"));
  Frame(0.3);
  EXPECT_EQ(watcher->reloads(), 1);
  EXPECT_EQ(DotColour(), "0,0,255");
}

}  // namespace
