/*
 * Builds asset bundles from small source trees and checks the bundles, the manifests and the error
 * messages. A tree is a map from relative path to content, with helpers that make real PNG images
 * and template JSON. A good build is read back through the engine's own bundle and manifest
 * loaders, so the test holds the builder to what the client can load. Faulty trees go through
 * ExpectRefused(), which demands an AssetBundleBuildError and an output folder left as it was. The
 * last test repeats both outcomes through the command-line program.
 */
#include "tools/pack/AssetBundleBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/render/Texture2D.h"
#include "patch/UtilMd5.h"
#include "support/RunProgram.h"
#include "startup/Bindings.h"
#include "support/TempDir.h"

using namespace Holmfast;
using engine::AssetKind;
namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

using Tree = testing_support::FileTree;
using testing_support::FilesBelow;

// Four bytes a pixel, each 200, so a 4 by 3 image starts from 48 bytes. It is really encoded
// because the builder decodes images and refuses those it cannot read.
std::string Png(int width, int height) {
  engine::Texture2D texture(width, height, std::vector<std::uint8_t>(width * height * 4, 200));
  auto bytes = texture.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

// An asset reference in a field of a registered component that takes its kind.
struct Reference {
  // The component must be registered and must have the field, since the builder checks templates
  // against the class registry. The asset is named by its path without extension.
  std::string component, field, asset;
};
Reference TextureRef(std::string asset) { return {"UITexture", "mainTexture", std::move(asset)}; }
// Used for both .csv and .bytes assets: the sprite table's field accepts either kind.
Reference TextRef(std::string asset) { return {"UIAtlas", "spriteTable", std::move(asset)}; }
Reference TemplateRef(std::string asset) { return {"CircleTrack", "cloneTp", std::move(asset)}; }

// A template with one component a reference.
std::string Template(const std::string& name, const std::vector<Reference>& references) {
  // Template("A", {TextureRef("ui/b/c")}) gives
  // {"name":"A","components":[{"type":"UITexture","fields":{"mainTexture":{"asset":"ui/b/c"}}}]}.
  // Nothing is escaped, so names and paths must not hold quotes or backslashes.
  std::string components;
  for (const auto& r : references)
    components += std::string(components.empty() ? "" : ",") + R"({"type":")" + r.component + R"(","fields":{")" + r.field +
                  R"(":{"asset":")" + r.asset + R"("}}})";
  return R"({"name":")" + name + R"(","components":[)" + components + "]}";
}

// Each test gets its own directory, with sources in one folder and the build in another beside it.
// The classes are registered first because reading a template without them would find no component
// type.
class AssetBundleBuilderTest : public ::testing::Test {
 protected:
  // Templates and scenes are read against the classes the client knows.
  AssetBundleBuilderTest() { RegisterHostClasses(); }

  void WriteTree(const std::string& root, const Tree& tree) {
    for (const auto& [path, content] : tree) tmp.Write(root + "/" + path, content);
  }
  // Takes a path below "out". A load failure is recorded with the loader's reason and null is
  // returned, so a caller has to test the pointer before using it.
  std::shared_ptr<engine::AssetBundle> Bundle(const std::string& file) {
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromFile(tmp / ("out/" + file), error);
    EXPECT_TRUE(bundle) << error;
    return bundle;
  }
  // A manifest is stored as a bundle of its own that holds a single asset, so it is loaded like
  // one and the asset's bytes are parsed afterwards. Null means that a step failed and, for
  // loading and parsing, that the failure is already recorded.
  std::shared_ptr<engine::AssetBundleManifest> Manifest(const std::string& file) {
    auto bundle = Bundle(file);
    if (!bundle) return nullptr;
    EXPECT_EQ(bundle->name(), file);
    EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{"assetbundlemanifest"});
    EXPECT_EQ(bundle->KindOf("assetbundlemanifest"), AssetKind::Manifest);
    std::string error;
    auto* bytes = bundle->Find("assetbundlemanifest");
    if (!bytes) return nullptr;
    auto manifest = engine::AssetBundleManifest::Parse(std::string(bytes->begin(), bytes->end()), error);
    EXPECT_TRUE(manifest) << error;
    return manifest;
  }

  TempDir tmp;
};

// Two different sizes give different bytes, so mixing up the images would show. Both must be
// defined before the tree below, whose initialiser copies them.
const std::string kIcon = Png(4, 3), kLogo = Png(2, 2);

// A tree with every kind, all four areas' rules, and the files that are left out.
const Tree kSource{
    {"UI/Main/Login.template.json", Template("Login", {TextureRef("ui/texture/common/icon"), TextureRef("Resources/Logo")})},
    {"UI/Main/strings.txt", "hello"},
    {"UI/Texture/Common/Icon.PNG", kIcon},
    {"UI/Texture/Common/Icon.PNG.meta", "engine metadata"},
    {"UI/Texture/Common/.DS_Store", "hidden"},
    {"UI/.git/config", "hidden folder"},
    {"scenes/Town/town.scene.json",
     R"({"scene":"town","objects":[)" + Template("Ground", {TemplateRef("scenes/shared/ground")}) + "]}"},
    {"scenes/shared/ground.template.json", Template("Ground", {})},
    {"Effect/Fire/burst.template.json", Template("Burst", {TextRef("config/table"), TextRef("effect/fire/spark")})},
    {"Effect/Fire/spark.bytes", "\x01\x02"},
    {"Effect/Fire/sound.mp3", "ID3"},
    {"config/table.csv", "a,b\n1,2\n"},
    {"resources/logo.png", kLogo},
};

// Of the 13 source files, the .meta file, .DS_Store and the one below .git are left out, which
// gives 10 assets. Each folder that directly holds assets makes one bundle, 7 in all, and the
// areas ui, scenes and avatar plus the main area make 4 manifests.
TEST_F(AssetBundleBuilderTest, PacksEveryFolderIntoABundleListedInItsAreasManifest) {
  WriteTree("src", kSource);
  std::vector<double> fractions;
  auto summary = BuildAssetBundles(tmp / "src", tmp / "out", [&](double f) { fractions.push_back(f); });
  EXPECT_EQ(summary.assets, 10);
  EXPECT_EQ(summary.bundles, 7);
  EXPECT_EQ(summary.manifests, 4);
  ASSERT_FALSE(fractions.empty());
  // Progress may repeat a value but not go back, and it must end at exactly 1.
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_EQ(fractions.back(), 1.0);

  // Maps each path to the file's bytes in path order. The bytes are used again below to check the
  // hashes in the manifests.
  auto out = FilesBelow(tmp / "out");
  std::vector<std::string> files;
  for (const auto& [path, bytes] : out) files.push_back(path);
  // No bundle for ui/ or ui/texture/, which hold only folders (and hidden files).
  EXPECT_EQ(files, (std::vector<std::string>{"avatar/avatar", "config.bundle3d", "effect/fire.bundle3d", "patch",
                                             "resources.bundle3d", "scenes/scenes", "scenes/shared.bundle3d",
                                             "scenes/town.bundle3d", "ui/main.bundle3d", "ui/texture/common.bundle3d",
                                             "ui/ui"}));

  struct Expected {
    std::string bundle;
    std::map<std::string, AssetKind> assets;
  };
  // Bundle and asset names are lower case and lose the whole extension:
  // UI/Main/Login.template.json becomes "login" in ui/main.bundle3d. A type without a kind of its
  // own, such as the .mp3 here, is stored as plain bytes.
  const std::vector<Expected> bundles{
      {"ui/main.bundle3d", {{"login", AssetKind::ObjectTemplate}, {"strings", AssetKind::Text}}},
      {"ui/texture/common.bundle3d", {{"icon", AssetKind::Texture}}},
      {"scenes/town.bundle3d", {{"town", AssetKind::Scene}}},
      {"scenes/shared.bundle3d", {{"ground", AssetKind::ObjectTemplate}}},
      {"effect/fire.bundle3d",
       {{"burst", AssetKind::ObjectTemplate}, {"spark", AssetKind::Bytes}, {"sound", AssetKind::Bytes}}},
      {"config.bundle3d", {{"table", AssetKind::Text}}},
      {"resources.bundle3d", {{"logo", AssetKind::Texture}}},
  };
  for (const auto& expected : bundles) {
    auto bundle = Bundle(expected.bundle);
    ASSERT_TRUE(bundle) << expected.bundle;
    EXPECT_EQ(bundle->name(), expected.bundle);
    std::map<std::string, AssetKind> assets;
    // The kind can be dereferenced without a test because the name comes from the bundle's own
    // list.
    for (const auto& name : bundle->GetAllAssetNames()) assets[name] = *bundle->KindOf(name);
    EXPECT_EQ(assets, expected.assets) << expected.bundle;
  }
  // Assets are stored as their source bytes.
  auto textures = Bundle("ui/texture/common.bundle3d"), templates = Bundle("ui/main.bundle3d");
  auto* icon = textures->Find("icon");
  // The PNG is not encoded again on the way into the bundle, so the comparison is byte for byte.
  EXPECT_EQ(std::string(icon->begin(), icon->end()), kIcon);
  auto* login = templates->Find("login");
  EXPECT_EQ(std::string(login->begin(), login->end()), kSource.at("UI/Main/Login.template.json"));

  using Deps = std::vector<std::string>;
  // Names in an area's manifest are relative to the area: Login's reference to
  // ui/texture/common/icon turns into a dependency of main.bundle3d on texture/common.bundle3d.
  // The avatar area has no sources and still gets a manifest, an empty one.
  const std::map<std::string, std::map<std::string, Deps>> manifests{
      // The built-in resources are always there: no dependency on them.
      {"ui/ui", {{"main.bundle3d", {"texture/common.bundle3d"}}, {"texture/common.bundle3d", {}}}},
      {"scenes/scenes", {{"town.bundle3d", {"shared.bundle3d"}}, {"shared.bundle3d", {}}}},
      {"avatar/avatar", {}},
      // A bundle's references to itself make no dependency.
      {"patch",
       {{"config.bundle3d", {}}, {"effect/fire.bundle3d", {"config.bundle3d"}}, {"resources.bundle3d", {}}}},
  };
  for (const auto& [file, expected] : manifests) {
    auto manifest = Manifest(file);
    ASSERT_TRUE(manifest) << file;
    std::map<std::string, Deps> listed;
    for (const auto& [bundle, entry] : manifest->bundles()) {
      listed[bundle] = entry.dependencies;
      // Turns a manifest's relative name back into a path below the output. For "ui/ui" the slash
      // is at 2, so the prefix is the first three characters, "ui/", and main.bundle3d is found as
      // ui/main.bundle3d. The main manifest lists full paths and needs no prefix.
      const std::string area = file == "patch" ? "" : file.substr(0, file.find('/') + 1);
      // The hash covers the finished bundle file, so a change to any of its bytes must change the
      // manifest too.
      EXPECT_EQ(entry.hash, Util::md5(out.at(area + bundle))) << file << ": " << bundle;
    }
    EXPECT_EQ(listed, expected) << file;
  }
}

TEST_F(AssetBundleBuilderTest, TheSameTreeGivesTheSameBytesAndReplacesTheOldOutput) {
  WriteTree("src", kSource);
  // A file that the new build does not produce. It must disappear, so a build replaces the folder
  // instead of writing into it.
  tmp.Write("out/stale.bundle3d", "from an older build");
  BuildAssetBundles(tmp / "src", tmp / "out");
  auto first = FilesBelow(tmp / "out");
  EXPECT_FALSE(first.contains("stale.bundle3d"));

  // Builds over its own earlier output and with a trailing slash on the path; neither may change
  // the result.
  BuildAssetBundles(tmp / "src", tmp / "out/");
  EXPECT_EQ(FilesBelow(tmp / "out"), first);
  // The same tree made in the opposite order, so its folders list their files differently.
  for (auto it = kSource.rbegin(); it != kSource.rend(); ++it) tmp.Write("again/" + it->first, it->second);
  BuildAssetBundles(tmp / "again", tmp / "out2");
  EXPECT_EQ(FilesBelow(tmp / "out2"), first);
  // Nothing is left beside the output.
  std::vector<std::string> top;
  // A directory lists its entries in no fixed order, so they are sorted before the comparison. A
  // working folder left behind by a build would appear here.
  for (auto& e : fs::directory_iterator(tmp.path())) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"again", "out", "out2", "src"}));
}

// One source tree with a fault, or several faults that must be reported together.
struct FaultyTree {
  const char* what;
  Tree tree;
  std::vector<std::string> message;  // parts the error must hold
};

// Each tree is refused with a message holding the parts, and the output stays as it was.
void ExpectRefused(const std::vector<FaultyTree>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so neither its sources nor its output can affect the next.
    TempDir run;
    for (const auto& [path, content] : c.tree) run.Write("src/" + path, content);
    // Stands for a finished earlier build, which must outlast the refused one.
    run.Write("out/patch", "the build before");
    try {
      BuildAssetBundles(run / "src", run / "out");
      // Reached only when the build did not throw. An exception of another type is not caught here
      // and fails the test by itself.
      ADD_FAILURE() << "built";
    } catch (const AssetBundleBuildError& e) {
      // The message names files as the tool was given them; compared below the run's folder.
      std::string message = e.what();
      // Cuts the run's directory and the slash after it wherever they occur, so
      // "/tmp/r/src/ui/a.png" reads "src/ui/a.png". The search starts over after each cut, and
      // ends because each one shortens the text.
      for (auto at = message.find(run / ""); at != std::string::npos; at = message.find(run / ""))
        message.erase(at, run.path().size() + 1);
      // The parts may come in any order and other text may stand between them, so a case can list
      // several faults without fixing how they are arranged.
      for (const auto& part : c.message)
        EXPECT_NE(message.find(part), std::string::npos) << message << "\nlacks: " << part;
    }
    EXPECT_EQ(FilesBelow(run / "out"), (Tree{{"patch", "the build before"}}));
    // The builder may work in a temporary folder beside the output, and a third entry here would
    // mean that it stayed after the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(run.path()), fs::directory_iterator()), 2);  // src, out
  }
}

// A reference may stay in its own area or go to the built-in resources. It may not cross between
// areas or between an area and the main one, in either direction. Cycles are refused between
// bundles and also between templates inside one bundle, where no dependency would show them.
TEST_F(AssetBundleBuilderTest, AFaultyTreeNamesTheFileAndLeavesTheOutputAsItWas) {
  // Some cases turn on the name alone. "ui/gui/main.bundle3d" holds "ui/" at position 0 and again
  // at 4, inside "gui/". A folder "patch" would need the path that the main manifest takes as a
  // file. icon.png and Icon.jpg both become the asset "icon", so the second is refused although
  // the file names differ.
  ExpectRefused({
      {"missing reference",
       {{"ui/main/login.template.json", Template("Login", {TextureRef("ui/main/nothing")})}},
       {"src/ui/main/login.template.json: reference \"ui/main/nothing\" names no asset"}},
      {"reference into another area",
       {{"ui/main/login.template.json", Template("Login", {TextureRef("avatar/hero/face")})}, {"avatar/hero/face.png", kIcon}},
       {"src/ui/main/login.template.json: reference \"avatar/hero/face\" goes from area ui/ to area avatar/"}},
      {"reference from an area to the main manifest",
       {{"ui/main/login.template.json", Template("Login", {TextRef("effect/fire/spark")})}, {"effect/fire/spark.bytes", ""}},
       {"src/ui/main/login.template.json: reference \"effect/fire/spark\" goes from area ui/ to the main area"}},
      {"reference from the main manifest to an area",
       {{"effect/fire/burst.template.json", Template("Burst", {TextureRef("ui/main/icon")})}, {"ui/main/icon.png", kIcon}},
       {"src/effect/fire/burst.template.json: reference \"ui/main/icon\" goes from the main area to area ui/"}},
      {"cycle between bundles",
       {{"ui/a/x.template.json", Template("X", {TemplateRef("ui/b/y")})},
        {"ui/b/y.template.json", Template("Y", {TemplateRef("ui/c/z")})},
        {"ui/c/z.template.json", Template("Z", {TemplateRef("ui/a/x")})}},
       {"reference cycle between bundles ui/a.bundle3d -> ui/b.bundle3d -> ui/c.bundle3d -> ui/a.bundle3d",
        "src/ui/a/x.template.json refers to ui/b.bundle3d", "src/ui/c/z.template.json refers to ui/a.bundle3d"}},
      {"cycle between templates of one bundle, and a template naming itself",
       {{"ui/a/x.template.json", Template("X", {TemplateRef("ui/a/y")})},
        {"ui/a/y.template.json", Template("Y", {TemplateRef("ui/a/x")})},
        {"ui/b/self.template.json", Template("Self", {TemplateRef("ui/b/self")})}},
       {"src/ui/a/x.template.json: reference cycle between templates of ui/a.bundle3d: x -> y -> x",
        "src/ui/b/self.template.json: reference cycle between templates of ui/b.bundle3d: self -> self"}},
      {"image that does not decode",
       {{"ui/main/icon.png", "not a png"}},
       {"src/ui/main/icon.png: not an image"}},
      {"malformed template and scene, each reported",
       {{"ui/main/login.template.json", "{\"name\": "},
        {"scenes/town/town.scene.json", R"({"scene":"town","objects":[{"name":"a","children":7}]})"}},
       {"src/ui/main/login.template.json: ", "src/scenes/town/town.scene.json: ", "children"}},
      {"two files for one asset",
       {{"ui/main/icon.png", kIcon}, {"ui/main/Icon.jpg", kIcon}},
       {"src/ui/main/icon.png: asset \"icon\" of bundle \"ui/main.bundle3d\" already comes from",
        "src/ui/main/Icon.jpg"}},
      {"file outside every folder", {{"readme.txt", "hi"}}, {"src/readme.txt: an asset must be in a folder"}},
      {"area prefix a second time",
       {{"ui/gui/main/x.txt", "x"}},
       {"src/ui/gui/main: bundle \"ui/gui/main.bundle3d\" holds its area's prefix \"ui/\" a second time"}},
      {"folder where the main manifest goes",
       {{"patch/sub/x.txt", "x"}},
       {"src/patch/sub: bundle \"patch/sub.bundle3d\" would need a folder \"patch\""}},
  });
}

// What the loader would refuse is refused when packing: each field of each
// component against the class registry, and the files the loader decodes.
TEST_F(AssetBundleBuilderTest, ContentTheLoaderWouldRefuseIsRefusedNamingThePlace) {
  // Puts the given fields on the second component of a child object, so places in the messages
  // start with children[0].components[1]. The argument is raw JSON and brings its own braces.
  auto label = [](const std::string& fields) {
    return R"({"name":"shop","children":[{"name":"title","components":[{"type":"UIPanel"},{"type":"UILabel","fields":)" +
           fields + "}]}]}";
  };
  // The place is a path through the JSON with indexes from 0, down to a single array element such
  // as color[2]. Field names are matched by case, so "fontsize" is unknown while "fontSize"
  // exists. The value 1e39 is valid JSON and fits a double, but a float ends near 3.4e38. The kind
  // of a referenced asset follows from its extension, so click.txt is a text asset even though it
  // begins with "RIFF".
  ExpectRefused({
      {"unknown field",
       {{"ui/shop/shop.template.json", label(R"({"fontsize": 12})")}},
       {"src/ui/shop/shop.template.json: children[0].components[1].fields.fontsize: UILabel has no field \"fontsize\""}},
      {"wrong type",
       {{"ui/shop/shop.template.json", label(R"({"fontSize": "big"})")}},
       {"src/ui/shop/shop.template.json: children[0].components[1].fields.fontSize: number expected, got string"}},
      {"wrong reference kind",
       {{"ui/shop/shop.template.json", label(R"({"font": {"asset": "ui/shop/click"}})")},
        {"ui/shop/click.txt", "not a font"}},
       {"src/ui/shop/shop.template.json: children[0].components[1].fields.font: UIFont expected, got Engine.TextAsset"}},
      {"a clip naming a text",
       {{"ui/shop/shop.template.json",
         R"({"name":"shop","components":[{"type":"Engine.AudioSource","fields":{"clip":{"asset":"ui/shop/click"}}}]})"},
        {"ui/shop/click.txt", "RIFF"}},
       {"src/ui/shop/shop.template.json: components[0].fields.clip: Engine.AudioClip expected, got Engine.TextAsset"}},
      {"a reference to a scene",
       {{"scenes/shop/hall.template.json", Template("Hall", {TemplateRef("scenes/shop/shop")})},
        {"scenes/shop/shop.scene.json", R"({"scene":"shop"})"}},
       {"src/scenes/shop/hall.template.json: reference \"scenes/shop/shop\" names a scene, which is no asset"}},
      {"bad array length",
       {{"ui/shop/shop.template.json", label(R"({"color": [0.1, 0.3, 0.15]})")}},
       {"src/ui/shop/shop.template.json: children[0].components[1].fields.color: an array of 4 numbers (r, g, b, a)"}},
      {"a value type's unknown field",
       {{"ui/shop/shop.template.json", label(R"({"color": {"r": 1, "alpha": 0}})")}},
       {"children[0].components[1].fields.color.alpha: Engine.Color has no field \"alpha\""}},
      {"a number a value's field cannot hold, in a scene",
       {{"scenes/shop/shop.scene.json",
         R"({"scene":"shop","objects":[{"name":"a","components":[{"type":"UILabel","fields":{"color":[0, 0, 1e39, 1]}}]}]})"}},
       {"src/scenes/shop/shop.scene.json: objects[0].components[0].fields.color[2]: 1e+39 is out of range for float"}},
      {"a sound that does not decode",
       {{"ui/shop/click.wav", "RIFF0000WAVEdata"}},
       {"src/ui/shop/click.wav: no format chunk"}},
      {"an Ogg Vorbis file that does not decode",
       {{"ui/shop/music.ogg", "OggS"}},
       {"src/ui/shop/music.ogg: not a readable Ogg Vorbis stream"}},
      {"a font that does not read",
       {{"ui/shop/title.ttf", "not a font"}},
       {"src/ui/shop/title.ttf: not a font (FreeType error "}},
      {"a bitmap font without its texture",
       {{"ui/shop/digits.font.json", R"({"texture": "digits_image", "size": 16, "ascent": 13, "glyphs": []})"}},
       {"src/ui/shop/digits.font.json: texture: no texture \"digits_image\" in its bundle"}},
  });
}

TEST_F(AssetBundleBuilderTest, AFileThatCannotBeReadIsNamed) {
  tmp.Write("src/ui/main/ok.txt", "fine");
  // The link points to itself, so opening it fails for any user; taking away read permission would
  // not stop root.
  fs::create_symlink("loop.txt", tmp / "src/ui/main/loop.txt");  // unreadable even for root
  try {
    BuildAssetBundles(tmp / "src", tmp / "out");
    ADD_FAILURE() << "built";
  } catch (const AssetBundleBuildError& e) {
    // The message text is appended to the path before joining, so the whole absolute path must
    // stand directly in front of the reason.
    EXPECT_NE(std::string(e.what()).find(tmp / "src/ui/main/loop.txt: cannot read"), std::string::npos) << e.what();
  }
  // With no earlier build there must be no output folder either: a failed build does not leave an
  // empty or partial one.
  EXPECT_FALSE(fs::exists(tmp / "out"));
}

TEST_F(AssetBundleBuilderTest, RefusesAnOutputThatHoldsOrIsInsideTheSource) {
  tmp.Write("src/ui/main/a.txt", "a");
  // The source itself, a folder inside it, and the folder that contains it. Since a build replaces
  // its output, the first and the last would delete the sources, and the second would place
  // bundles among them.
  for (const std::string out : {"src", "src/ui/built", "."}) {
    SCOPED_TRACE(out);
    EXPECT_THROW(BuildAssetBundles(tmp / "src", tmp / out), AssetBundleBuildError);
    // Compares the whole temporary directory, so it also shows that the refusal comes before
    // anything is written.
    EXPECT_EQ(FilesBelow(tmp.path()), (Tree{{"src/ui/main/a.txt", "a"}}));
  }
}

// ---- the built tool ----

testing_support::ProgramOutcome RunPack(const TempDir& tmp, std::vector<std::string> args) {
  // The program's path goes in front as the first argument. It runs in the test's own directory,
  // so a stray relative file would land there.
  args.insert(args.begin(), HOLMFAST_PACK);
  return testing_support::RunProgram(args, tmp.path());
}

// Covers what the library tests cannot see: the exit code, the split between standard output and
// standard error, and the form of the report.
TEST_F(AssetBundleBuilderTest, TheToolPacksATreeAndReportsAFaultyOne) {
  WriteTree("src", kSource);
  auto ok = RunPack(tmp, {"bundle", "assets", tmp / "src", tmp / "out"});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "packed 10 assets into 7 bundles and 4 manifests in " + (tmp / "out") + "\n");
  EXPECT_EQ(ok.err, "");  // stderr is no terminal: no bar
  const auto built = FilesBelow(tmp / "out");
  // The 7 bundles and 4 manifests that the summary line counts.
  EXPECT_EQ(built.size(), 11u);

  // Two faults in one tree, to show that the tool does not stop at the first. The lower-case
  // folder gives the same bundle name as UI/Main.
  tmp.Write("src/ui/main/broken.png", "not a png");
  tmp.Write("src/ui/main/shop.template.json", R"({"name":"shop","components":[{"type":"UILabel","fields":{"fontSize":"big"}}]})");
  auto failed = RunPack(tmp, {"bundle", "assets", tmp / "src", tmp / "out"});
  EXPECT_EQ(failed.code, 1);
  EXPECT_EQ(failed.out, "");
  // Position 0 means that the report begins with the program's name and the first fault.
  EXPECT_EQ(failed.err.find("holmfast-pack: " + (tmp / "src/ui/main/broken.png") + ": not an image"), 0u)
      << failed.err;
  // The line break in front shows that the second fault starts a line of its own, with the path
  // first and no program name before it.
  EXPECT_NE(failed.err.find("\n" + (tmp / "src/ui/main/shop.template.json") +
                            ": components[0].fields.fontSize: number expected, got string\n"),
            std::string::npos)
      << failed.err;
  // A failed run of the tool leaves the earlier build byte for byte as it was.
  EXPECT_EQ(FilesBelow(tmp / "out"), built);
}

}  // namespace
