// The atlas packer on real files: a folder of PNG sprites in a temporary
// folder becomes an atlas image and sprite table, the same bytes every
// time, and goes through an asset bundle into a UIAtlas that sprites draw
// from. Faults name their file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "UiFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/TextAsset.h"
#include "engine/render/Texture2D.h"
#include "startup/Bindings.h"
#include "support/TempDir.h"
#include "tools/pack/AssetBundleBuilder.h"
#include "tools/pack/UIAtlasPacker.h"

namespace {

using testing_support::TempDir;

// A width x height PNG, transparent but for an opaque `colour` rectangle inset by `inset` pixels.
std::string Png(int width, int height, std::uint8_t colour, int inset = 0) {
  // All bytes start at zero, so pixels outside the rectangle stay fully transparent. If the inset
  // takes up half the size or more, no pixel is painted.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  // An inset of 3 on a 20 x 20 image paints 3 to 16 in both directions, a square of 14.
  for (int y = inset; y < height - inset; ++y)
    for (int x = inset; x < width - inset; ++x) {
      // Rows follow each other without gaps, four bytes to a pixel.
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      // The colour goes into red, which lets a test recognise a sprite's pixels inside the atlas.
      p[0] = colour, p[1] = 255 - colour, p[2] = 0, p[3] = 255;
    }
  auto png = engine::Texture2D(width, height, rgba).EncodeToPNG();
  return std::string(png.begin(), png.end());
}

// Fixture with a folder of three sprites of different sizes, a border table and a file that is no
// image. The tests change this folder before they pack it, and each test starts from a new one.
class AtlasPacker : public ui_test::UiFixture {
 protected:
  AtlasPacker() {
    dir.Write("sprites/button.png", Png(24, 16, 200));
    dir.Write("sprites/icon.png", Png(20, 20, 100, 3));  // 3 transparent pixels all round
    dir.Write("sprites/dot.png", Png(4, 4, 50));
    // The order is left, bottom, right, top: 6 pixels at the sides, 4 at the bottom and top.
    dir.Write("sprites/borders.json", R"({"button": [6, 4, 6, 4]})");
    dir.Write("sprites/notes.txt", "not a sprite");
  }
  // The reference points into the atlas passed in, so the atlas must outlive it. A missing name
  // throws and so fails the test instead of returning some other sprite.
  const uikit::UISpriteData& SpriteNamed(const uikit::PackedAtlas& atlas, const std::string& name) {
    for (const auto& s : atlas.sprites)
      if (s.name == name) return s;
    throw std::runtime_error("no sprite " + name);
  }
  TempDir dir;
};

TEST_F(AtlasPacker, PacksTrimsAndKeepsBorders) {
  const uikit::PackedAtlas atlas = uikit::PackAtlas(dir / "sprites");
  ASSERT_EQ(atlas.sprites.size(), 3u) << "only the .png files";
  EXPECT_EQ(atlas.sprites[0].name, "button") << "in name order";
  const auto& icon = SpriteNamed(atlas, "icon");
  // 20 pixels less 3 transparent ones on either side leave 14; the padding records what was cut
  // off.
  EXPECT_EQ(icon.width, 14);
  EXPECT_EQ(icon.height, 14);
  EXPECT_EQ(icon.paddingLeft, 3);
  EXPECT_EQ(icon.paddingTop, 3);
  EXPECT_EQ(icon.paddingRight, 3);
  EXPECT_EQ(icon.paddingBottom, 3);
  const auto& button = SpriteNamed(atlas, "button");
  EXPECT_EQ(button.width, 24);
  EXPECT_EQ(button.borderLeft, 6);
  EXPECT_EQ(button.borderTop, 4);
  // Every sprite lies within the image, apart from the others, with its own pixels.
  for (const auto& a : atlas.sprites) {
    EXPECT_LE(a.x + a.width, atlas.width) << a.name;
    EXPECT_LE(a.y + a.height, atlas.height) << a.name;
    for (const auto& b : atlas.sprites) {
      if (&a == &b) continue;
      // The strict comparison demands a free pixel between two sprites: one at x 0 and 24 wide
      // ends at 24, so its neighbour must start at 25 or later.
      EXPECT_TRUE(a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y)
          << a.name << " and " << b.name << " overlap or touch";
    }
  }
  // Index of the icon's top-left pixel in the packed image, found through its place in the table.
  // It is painted only because the transparent edge was trimmed.
  const std::uint8_t* first = &atlas.rgba[(static_cast<std::size_t>(icon.y) * atlas.width + icon.x) * 4];
  EXPECT_EQ(first[0], 100);
  EXPECT_EQ(first[3], 255) << "the trimmed sprite starts with an opaque pixel";
  // The button's width of 24 does not fit into 16, while button and icon above each other need 16
  // + 1 + 14 = 31 rows, so 32 is enough.
  EXPECT_EQ(atlas.width, 32);
  EXPECT_EQ(atlas.height, 32);
}

TEST_F(AtlasPacker, TheSameFolderGivesTheSameBytes) {
  // Packs the folder from scratch both times, so an order that varied between runs would show in
  // the bytes. WriteAtlas adds .png and .atlas.json to the path it is given.
  uikit::WriteAtlas(uikit::PackAtlas(dir / "sprites"), dir / "out/a");
  uikit::WriteAtlas(uikit::PackAtlas(dir / "sprites"), dir / "out/b");
  EXPECT_EQ(dir.Read("out/a.png"), dir.Read("out/b.png"));
  EXPECT_EQ(dir.Read("out/a.atlas.json"), dir.Read("out/b.atlas.json"));
  std::vector<uikit::UISpriteData> read;
  std::string error;
  ASSERT_TRUE(uikit::UIAtlas::ParseSpriteTable(dir.Read("out/a.atlas.json"), read, error)) << error;
  EXPECT_EQ(read, uikit::PackAtlas(dir / "sprites").sprites) << "the table reads back as written";
}

TEST_F(AtlasPacker, FaultsNameTheirFile) {
  struct Case {
    std::string name;
    // Spoils the folder just before packing. The lambdas use the fixture's folder, so they run
    // inside the test.
    std::function<void()> spoil;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"not an image", [&] { dir.Write("sprites/broken.png", "no png"); }, "sprites/broken.png: not an image"},
      {"a border for no sprite", [&] { dir.Write("sprites/borders.json", R"({"gone": [1, 1, 1, 1]})"); },
       "sprites/borders.json: gone: no gone.png"},
      {"a border too large", [&] { dir.Write("sprites/borders.json", R"({"dot": [3, 0, 3, 0]})"); },
       "sprites/borders.json: dot: the borders are larger than the sprite"},
      {"a malformed border", [&] { dir.Write("sprites/borders.json", R"({"dot": [1, 2]})"); },
       "sprites/borders.json: dot: a border is [left, bottom, right, top]"},
      {"no sprites", [&] { std::filesystem::create_directories(dir / "empty"); }, "empty: no .png sprites"},
  };
  for (const Case& c : cases) {
    // Each case starts with an empty border table, so that a bad table of the case before does not
    // raise its own error first.
    dir.Write("sprites/borders.json", "{}");
    c.spoil();
    const std::string folder = c.name == "no sprites" ? dir / "empty" : dir / "sprites";
    try {
      uikit::PackAtlas(folder);
      ADD_FAILURE() << c.name << ": packed";
    } catch (const std::runtime_error& e) {
      // Searched for, not compared whole, because the message may carry the path of the temporary
      // folder.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
    // Does nothing when the file is absent, so it can follow every case.
    std::filesystem::remove(dir / "sprites/broken.png");
  }
  // A 40-pixel sprite cannot fit in an atlas limited to 32, however the others are placed.
  dir.Write("sprites/big.png", Png(40, 40, 1));
  try {
    uikit::PackAtlas(dir / "sprites", {.spacing = 1, .maxSize = 32});
    ADD_FAILURE() << "too small an atlas";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("do not fit in 32x32"), std::string::npos) << e.what();
  }
}

TEST_F(AtlasPacker, AnAtlasTemplateInABundleDrawsTheSpritesOfAnotherTemplate) {
  // Clears the button's border; this test is about references between bundles.
  dir.Write("sprites/borders.json", "{}");
  uikit::WriteAtlas(uikit::PackAtlas(dir / "sprites"), dir / "assets/ui/atlas/common");
  // The atlas as an object template of its own, and a screen whose sprite names it.
  dir.Write("assets/ui/atlas/common_atlas.template.json", R"({"name": "common", "components": [{"type": "UIAtlas",
      "fields": {"texture": {"asset": "ui/atlas/common"}, "spriteTable": {"asset": "ui/atlas/common.atlas"}}}]})");
  dir.Write("assets/ui/login/login.template.json", R"({"name": "login", "layer": 5, "children": [{"name": "icon",
      "layer": 5, "components": [{"type": "UISprite", "fields": {"atlas": {"asset": "ui/atlas/common_atlas"},
      "spriteName": "icon", "depth": 2}}]}]})");
  // The templates name their components as text, so the classes have to be registered before those
  // names are turned into objects.
  Holmfast::RegisterHostClasses();
  Holmfast::BuildAssetBundles(dir / "assets", dir / "bundles");
  std::string error;
  // The atlas bundle is added first, because the login screen refers to an asset inside it.
  for (const char* name : {"ui/atlas.bundle3d", "ui/login.bundle3d"}) {
    auto bundle = engine::AssetBundle::LoadFromFile(dir / (std::string("bundles/") + name), error);
    ASSERT_TRUE(bundle && engine::AssetBundle::AddLoaded(bundle, error)) << name << ": " << error;
  }
  auto screen = std::dynamic_pointer_cast<engine::GameObject>(
      engine::AssetBundle::FindLoaded("ui/login.bundle3d")->LoadAsset("login"));
  ASSERT_TRUE(screen);
  // Instantiated under the fixture's panel, which is the one that draws it and whose draw calls
  // are checked below.
  engine::GameObject* copy = engine::GameObject::Instantiate(*screen, &panel->transform());
  auto* sprite = copy->transform().Find("icon")->gameObject()->GetComponent<uikit::UISprite>();
  ASSERT_TRUE(sprite && sprite->atlas());
  ASSERT_TRUE(sprite->sprite()) << "the table was read";
  sprite->MakePixelPerfect();
  // 14 packed pixels plus a padding of 3 on both sides give back the 20 of the source image.
  EXPECT_EQ(sprite->width(), 20) << "the trimmed pixels count";
  Frame();
  ASSERT_EQ(panel->drawCalls().size(), 1u);
  // The same texture object as the atlas's, so the reference across the bundles led to the loaded
  // atlas and not to a second copy.
  EXPECT_EQ(panel->drawCalls()[0]->texture(), sprite->atlas()->texture().get());
  EXPECT_EQ(sprite->atlas()->texture()->width(), 32);
}

}  // namespace
