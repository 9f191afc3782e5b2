/*
 * Exercises asset bundles from their byte layout up to the lifetime of the objects made from them.
 * The format tests feed hand-built and cut bytes to the reader and compare the writer's output
 * with such bytes. The fixture tests put bundles into the static set of loaded ones, make assets
 * by name, then unload, swap or sweep. Objects of a bundle unloaded without them stay with
 * Resources until a sweep finds no user for them, so the order of unloading, dropping pointers,
 * running a frame and sweeping decides each expected count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "ContentTestComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "support/EngineFixture.h"
#include "support/Wav.h"

using namespace engine;
using content_test::Probe;
using testing_support::EngineFixture;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The terminating zero of a literal is not copied. A plain literal also ends at its first zero
// byte, so data holding zeros needs a view with an explicit length.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Each pixel has the same four bytes, so the tests tell pictures apart by size alone. A 3 by 2
// image needs 3 * 2 * 4 = 24 bytes.
Bytes Png(int width, int height) {
  return Texture2D(width, height, Bytes(static_cast<std::size_t>(width * height * 4), 0x7f)).EncodeToPNG();
}

// Bundle bytes written field by field, independently of the writer under test.
struct RawBundle {
  // Each chain starts with the eight magic bytes already in place, so the first Int of a caller is
  // the version.
  Bytes bytes = Of("HFBUNDLE");
  // The width of the field is the width of T. Callers therefore spell the type out, as in
  // Int<std::uint32_t>(2), instead of letting a literal choose it.
  template <class T>
  RawBundle& Int(T value) {
    engine::AppendLittle(bytes, value);
    return *this;
  }
  // A 32-bit length, then the characters with no terminator: "b.bundle3d" takes 4 + 10 = 14 bytes.
  RawBundle& Text(std::string_view text) {
    Int(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // A version 2 entry: name, one byte of kind, 64-bit size, data. Asset("a", 1, "text") adds 5 + 1
  // + 8 + 4 = 18 bytes. The kind is a bare number so that a test can write one the reader does not
  // know.
  RawBundle& Asset(std::string_view name, std::uint8_t kind, std::string_view data) {
    Text(name).Int(kind).Int(static_cast<std::uint64_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }
};

TEST(AssetBundleFormat, Version2KeepsNameKindsAndBytes) {
  // Includes an entry without data and a name outside ASCII, since lengths count bytes and a zero
  // length must survive the round trip.
  AssetBundle::Entries entries{
      {"greeting", {AssetKind::Text, Of("hello")}},
      {"blob", {AssetKind::Bytes, {}}},
      {"icon", {AssetKind::Texture, Png(2, 2)}},
      {"login", {AssetKind::ObjectTemplate, Of("{\"name\": \"Login\"}")}},
      {"town", {AssetKind::Scene, Of("{\"scene\": \"town\", \"objects\": []}")}},
      {"assetbundlemanifest", {AssetKind::Manifest, Of("{\"bundles\": {}}")}},
      {"名前", {AssetKind::Text, Of("x")}},
  };
  const Bytes written = AssetBundle::Serialize("ui/main.bundle3d", entries);
  std::string error;
  auto bundle = AssetBundle::FromBytes(written, error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->name(), "ui/main.bundle3d");
  ASSERT_EQ(bundle->GetAllAssetNames().size(), entries.size());
  for (auto& [name, entry] : entries) {
    EXPECT_EQ(bundle->KindOf(name), entry.kind) << name;
    ASSERT_TRUE(bundle->Find(name)) << name;
    EXPECT_EQ(*bundle->Find(name), entry.data) << name;
  }
  // One scene among other kinds is enough to make the whole bundle count as a scene bundle.
  EXPECT_EQ(bundle->GetAllScenePaths(), std::vector<std::string>{"town"});
  EXPECT_TRUE(bundle->isStreamedSceneAssetBundle());
  // Writing again from the name that was read gives identical bytes, so the output depends on
  // nothing but the name and the entries.
  EXPECT_EQ(AssetBundle::Serialize(bundle->name(), entries), written);
  // The field layout, as other tools write it.
  RawBundle raw;
  // The first 2 is the version, the second the number of assets. The kinds 1 and 2 pin the stored
  // values of Text and Texture, so renumbering the enumerators fails here instead of quietly
  // changing what existing files mean.
  raw.Int<std::uint32_t>(2).Text("b.bundle3d").Int<std::uint32_t>(2).Asset("a", 1, "text").Asset("b", 2, "");
  EXPECT_EQ(
      AssetBundle::Serialize("b.bundle3d", {{"a", {AssetKind::Text, Of("text")}}, {"b", {AssetKind::Texture, {}}}}),
      raw.bytes);
}

// Version 1 has neither a bundle name nor a kind byte: the count follows the version directly, and
// each entry is a name, a 64-bit size and data. The reader fills the gaps with an empty name and
// the kind Bytes.
TEST(AssetBundleFormat, Version1ReadsAsUnnamedBytes) {
  RawBundle raw;
  raw.Int<std::uint32_t>(1).Int<std::uint32_t>(1).Text("main.lua.bytes").Int<std::uint64_t>(3);
  // Appended by hand because Asset would put a kind byte between the name and the size.
  raw.bytes.insert(raw.bytes.end(), {'a', 'b', 'c'});
  // The overload without a bundle name writes version 1, the one with a name version 2.
  EXPECT_EQ(AssetBundle::Serialize({{"main.lua.bytes", Of("abc")}}), raw.bytes) << "script bundles stay version 1";
  std::string error;
  auto bundle = AssetBundle::FromBytes(raw.bytes, error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->name(), "");
  EXPECT_EQ(bundle->KindOf("main.lua.bytes"), AssetKind::Bytes);
  EXPECT_EQ(*bundle->Find("main.lua.bytes"), Of("abc"));
  EXPECT_FALSE(bundle->isStreamedSceneAssetBundle());
}

TEST(AssetBundleFormat, EveryTruncationIsAnError) {
  const Bytes whole = AssetBundle::Serialize(
      "ui/main.bundle3d", {{"a", {AssetKind::Text, Of("hello")}}, {"b", {AssetKind::Bytes, Of("\x01\x02")}}});
  // Tries each proper prefix, from no bytes at all to one byte short, so the cut falls inside
  // every field in turn. The error string is new each time, so an earlier message cannot stand in
  // for a missing one.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::string error;
    EXPECT_FALSE(AssetBundle::FromBytes(std::span(whole).first(size), error)) << size;
    EXPECT_FALSE(error.empty()) << size;
  }
}

TEST(AssetBundleFormat, CorruptInputsAreErrors) {
  // Stops before the asset count, which each case adds itself. The deduced return type is a value,
  // so the chain's reference to the temporary is copied before the temporary dies.
  const auto v2 = [] { return RawBundle().Int<std::uint32_t>(2).Text("x.bundle3d"); };
  struct Case {
    const char* what;
    Bytes bytes;
    std::string error;
  };
  // Each case breaks one thing and expects the message for that thing. "count past the end"
  // promises three assets but holds one, so reading the second name runs out of bytes. The huge
  // lengths sit near the top of their types: a check that added them to the read position could
  // wrap around, as position + ~0ull is position - 1, and let them pass.
  const std::vector<Case> cases = {
      {"no magic", Of("HFBUNDLX\x02\0\0\0"), "not a bundle"},
      {"version 0", RawBundle().Int<std::uint32_t>(0).bytes, "version 0"},
      {"version 3", RawBundle().Int<std::uint32_t>(3).Text("x").Int<std::uint32_t>(0).bytes, "version 3"},
      {"unknown kind", v2().Int<std::uint32_t>(1).Asset("a", 9, "").bytes, "unknown kind 9"},
      {"twice", v2().Int<std::uint32_t>(2).Asset("a", 1, "1").Asset("a", 1, "2").bytes, "occurs twice"},
      {"trailing", v2().Int<std::uint32_t>(1).Asset("a", 1, "1").Int<std::uint8_t>(0).bytes, "bytes after"},
      {"count past the end", v2().Int<std::uint32_t>(3).Asset("a", 1, "1").bytes, "truncated"},
      {"huge name", v2().Int<std::uint32_t>(1).Int<std::uint32_t>(0xffffffffu).bytes, "truncated asset name"},
      {"huge bundle name", RawBundle().Int<std::uint32_t>(2).Int<std::uint32_t>(0xfffffff0u).bytes,
       "truncated bundle name"},
      {"huge data", v2().Int<std::uint32_t>(1).Text("a").Int<std::uint8_t>(0).Int<std::uint64_t>(~0ull).bytes,
       "truncated asset data"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AssetBundle::FromBytes(c.bytes, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// Makes a bundle without entering it in the loaded set, for twins, replacements and the built-in
// bundle; the fixture's Loaded also registers it.
std::shared_ptr<AssetBundle> Bundle(std::string name, AssetBundle::Entries entries = {}) {
  return std::make_shared<AssetBundle>(std::move(name), std::move(entries));
}

class AssetBundleTest : public EngineFixture {
 protected:
  // The templates below name their component by the string "Test.Probe", so the test components
  // are registered before any of them is read.
  AssetBundleTest() { content_test::RegisterAll(); }
  // Loaded bundles and the built-in one are static state that outlives a test. A bundle left
  // behind would make the next test's AddLoaded of the same name fail, and its objects would
  // disturb the kept counts.
  ~AssetBundleTest() override {
    for (AssetBundle* bundle : AssetBundle::AllLoaded()) bundle->Unload(true);
    Resources::SetBuiltIn(nullptr);
  }

  // A refused bundle is reported as a failure but still returned, so the test runs on. Callers
  // keep the pointer because they go on asking the bundle things after unloading it.
  std::shared_ptr<AssetBundle> Loaded(std::string name, AssetBundle::Entries entries) {
    auto bundle = Bundle(std::move(name), std::move(entries));
    std::string error;
    EXPECT_TRUE(AssetBundle::AddLoaded(bundle, error)) << error;
    return bundle;
  }
};

TEST(AssetBundleManifestTest, ALongChainOfDependenciesIsFollowedToItsEnd) {
  // Longer than a thread's stack would hold with a call per bundle.
  constexpr std::size_t kLength = 200000;
  std::map<std::string, AssetBundleManifest::Bundle> bundles;
  // Each bundle depends on the next: b0 on b1, and so on up to b199999 on b200000. That last name
  // occurs only as a dependency and has no entry of its own.
  for (std::size_t i = 0; i < kLength; ++i) bundles["b" + std::to_string(i)] = {"", {"b" + std::to_string(i + 1)}};
  const AssetBundleManifest manifest(std::move(bundles));
  // The bundle asked about is not part of the result, which runs from the far end of the chain
  // back to b1 and can serve as a loading order.
  const auto all = manifest.GetAllDependencies("b0");
  ASSERT_EQ(all.size(), kLength) << "b1 to b200000, the last one not listed itself";
  EXPECT_EQ(all.front(), "b200000") << "every bundle after what it depends on";
  EXPECT_EQ(all.back(), "b1");
}

TEST_F(AssetBundleTest, LoadedSetByNameUntilUnloaded) {
  auto main = Loaded("ui/main.bundle3d", {});
  auto common = Loaded("ui/common.bundle3d", {});
  std::string error;
  EXPECT_TRUE(AssetBundle::AddLoaded(main, error)) << "the same bundle again is already in";
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), main.get());
  // main was added first yet comes second, so the list does not follow the order of adding; here
  // it agrees with the order of the names.
  EXPECT_EQ(AssetBundle::AllLoaded(), (std::vector<AssetBundle*>{common.get(), main.get()}));

  // Another object under the same name: unlike the repeated add of main above, this is a conflict
  // and is refused.
  auto twin = Bundle("ui/main.bundle3d");
  EXPECT_FALSE(AssetBundle::AddLoaded(twin, error));
  EXPECT_NE(error.find("\"ui/main.bundle3d\" is already loaded"), std::string::npos) << error;
  EXPECT_FALSE(AssetBundle::AddLoaded(std::make_shared<AssetBundle>(AssetBundle::Assets{}), error)) << "no name";

  // Unloading frees the name for another bundle, but marks this object for good, so it cannot be
  // added again even while the name is free.
  main->Unload(false);
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), nullptr);
  EXPECT_FALSE(AssetBundle::AddLoaded(main, error)) << "an unloaded bundle stays out";
  EXPECT_TRUE(AssetBundle::AddLoaded(twin, error)) << error;
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), twin.get());
  // main and twin share a name by now. An unload that removed by name without noticing it had
  // already run would throw twin out of the set.
  main->Unload(true);
  EXPECT_EQ(AssetBundle::FindLoaded("ui/main.bundle3d"), twin.get()) << "a second unload does nothing";
}

TEST_F(AssetBundleTest, LoadAssetMakesEachKind) {
  const std::string manifest = R"({"bundles": {"main.bundle3d": {"hash": "0123456789abcdef0123456789abcdef"}}})";
  // The blob's view states its length of 2, because its first byte is zero and would otherwise end
  // the text at once.
  auto bundle = Loaded("ui/main.bundle3d", {{"greeting", {AssetKind::Text, Of("hello")}},
                                            {"blob", {AssetKind::Bytes, Of(std::string_view("\0\1", 2))}},
                                            {"icon", {AssetKind::Texture, Png(3, 2)}},
                                            {"assetbundlemanifest", {AssetKind::Manifest, Of(manifest)}}});
  auto text = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("greeting"));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->name, "greeting");
  EXPECT_EQ(text->text(), "hello");
  auto blob = std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("blob"));
  ASSERT_TRUE(blob);
  EXPECT_EQ(blob->bytes(), (Bytes{0, 1}));
  auto icon = std::dynamic_pointer_cast<Texture2D>(bundle->LoadAsset("icon"));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width(), 3);
  EXPECT_EQ(icon->height(), 2);
  EXPECT_EQ(icon->name, "icon");
  auto loadedManifest = std::dynamic_pointer_cast<AssetBundleManifest>(bundle->LoadAsset("AssetBundleManifest"));
  ASSERT_TRUE(loadedManifest) << "matched without regard to case";
  EXPECT_EQ(loadedManifest->GetAssetBundleHash("main.bundle3d"), "0123456789abcdef0123456789abcdef");

  // Objects are kept per asset, not per spelling: asking for "Greeting" after "greeting" must find
  // the one already made instead of making a second.
  EXPECT_EQ(bundle->LoadAsset("Greeting"), text) << "the same object on every load";
  EXPECT_EQ(bundle->LoadAsset("icon"), icon);
  EXPECT_EQ(bundle->LoadAsset("ASSETBUNDLEMANIFEST"), loadedManifest);
}

// The same bundle packed again: what its holders see of each kind already made.
TEST_F(AssetBundleTest, SwapInChangesMadeAssetsInPlaceWhereHoldersCanSeeThem) {
  using testing_support::Pcm16;
  using testing_support::Wav;
  // Both samples are equal, so reading the first one tells which version of the sound a clip was
  // made from.
  const auto sound = [](std::int16_t sample) { return Wav({.data = Pcm16({sample, sample})}); };
  const std::string manifestOld = R"({"bundles": {"a.bundle3d": {"hash": "00000000000000000000000000000000"}}})";
  const std::string manifestNew = R"({"bundles": {"a.bundle3d": {"hash": "11111111111111111111111111111111"}}})";
  // Each asset plays one part in the swap: most get new data, "kept" gets the same bytes, "broken"
  // gets bytes that do not decode, "gone" disappears, and "unmade" changes without having been
  // loaded.
  auto bundle = Loaded("ui/main.bundle3d", {{"greeting", {AssetKind::Text, Of("hello")}},
                                            {"icon", {AssetKind::Texture, Png(3, 2)}},
                                            {"list", {AssetKind::Manifest, Of(manifestOld)}},
                                            {"beep", {AssetKind::AudioClip, sound(1)}},
                                            {"kept", {AssetKind::Text, Of("same")}},
                                            {"broken", {AssetKind::Texture, Png(1, 1)}},
                                            {"gone", {AssetKind::Text, Of("bye")}},
                                            {"unmade", {AssetKind::Text, Of("old")}}});
  // Strong pointers stand for the users of the old assets. "unmade" is left out on purpose, so no
  // object of it exists when the swap comes.
  std::map<std::string, std::shared_ptr<Object>> held;
  for (const char* name : {"greeting", "icon", "list", "beep", "kept", "broken", "gone"})
    held[name] = bundle->LoadAsset(name);
  // Only a source of new entries. It is not added to the loaded set, where its name is still taken
  // by the bundle being changed.
  auto fresh = Bundle("ui/main.bundle3d", {{"greeting", {AssetKind::Text, Of("hello again")}},
                                           {"icon", {AssetKind::Texture, Png(5, 4)}},
                                           {"list", {AssetKind::Manifest, Of(manifestNew)}},
                                           {"beep", {AssetKind::AudioClip, sound(2)}},
                                           {"kept", {AssetKind::Text, Of("same")}},
                                           {"broken", {AssetKind::Texture, Of("no image")}},
                                           {"unmade", {AssetKind::Text, Of("new")}}});

  // The result names what changed, in name order, including a removed asset and one not yet made.
  // "kept" is missing because its bytes are equal, "broken" because its new data could not be
  // used.
  EXPECT_EQ(bundle->SwapIn(*fresh), (std::vector<std::string>{"beep", "gone", "greeting", "icon", "list", "unmade"}));

  // sameObject says whether a load after the swap returns the object held from before; seen reads
  // from an object the one value that tells old data from new.
  struct Case {
    const char* name;
    bool sameObject;
    std::function<std::string(Object&)> seen;
  };
  const auto text = [](Object& o) { return dynamic_cast<TextAsset&>(o).text(); };
  const std::vector<Case> cases{
      {"greeting", true, text},
      {"kept", true, text},
      {"icon", true, [](Object& o) { return std::to_string(dynamic_cast<Texture2D&>(o).width()); }},
      {"broken", true, [](Object& o) { return std::to_string(dynamic_cast<Texture2D&>(o).width()); }},
      {"list", true, [](Object& o) { return dynamic_cast<AssetBundleManifest&>(o).GetAssetBundleHash("a.bundle3d"); }},
      {"beep", false, [](Object& o) { return std::to_string(dynamic_cast<AudioClip&>(o).pcm().at(0)); }},
  };
  // First what the held object shows, then what a new load shows. They differ only for the clip,
  // which is replaced by a new object; the others are changed in place, so the icon's width goes
  // from 3 to 5 for both.
  const std::map<std::string, std::pair<std::string, std::string>> expected{
      {"greeting", {"hello again", "hello again"}},
      {"kept", {"same", "same"}},
      {"icon", {"5", "5"}},
      {"broken", {"1", "1"}},
      {"list", {"11111111111111111111111111111111", "11111111111111111111111111111111"}},
      {"beep", {"1", "2"}},  // the held clip keeps its samples; the next load has the new ones
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto now = bundle->LoadAsset(c.name);
    ASSERT_TRUE(now);
    EXPECT_EQ(now == held[c.name], c.sameObject);
    EXPECT_EQ(c.seen(*held[c.name]), expected.at(c.name).first) << "what the old holder sees";
    EXPECT_EQ(c.seen(*now), expected.at(c.name).second) << "what the next load gives";
  }
  // The failed texture leaves its old picture in use, one pixel wide, and the log is the only sign
  // that new data was turned down.
  EXPECT_TRUE(LoggedContaining(LogType::Error, "asset \"broken\" of bundle \"ui/main.bundle3d\" stays as it was: "));
  EXPECT_FALSE(bundle->Contains("gone"));
  // With no object to update, the swap only replaced the stored bytes, and the first load makes
  // the asset from the new ones.
  EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->LoadAsset("unmade"))->text(), "new");
}

TEST_F(AssetBundleTest, AssetsThatCannotBeMadeAreNullWithTheReasonLogged) {
  auto bundle = Loaded("ui/bad.bundle3d", {{"broken", {AssetKind::Texture, Of("not a png")}},
                                           {"badmanifest", {AssetKind::Manifest, Of("{\"bundles\": 3}")}},
                                           {"town", {AssetKind::Scene, Of("{\"scene\": \"town\"}")}},
                                           {"click", {AssetKind::AudioClip, Of("RIFF")}}});
  struct Case {
    const char* name;
    const char* logged;
  };
  // A scene is refused because it is not loaded as an asset, and its message points to
  // SceneManager. The four bytes "RIFF" alone do not pass for a WAV file, so that clip gets the
  // message for an unknown format.
  for (const Case& c : {Case{"broken", "broken"}, Case{"badmanifest", "\"bundles\""}, Case{"town", "SceneManager"},
                        Case{"click", "neither WAV nor Ogg Vorbis"}, Case{"missing", "no such asset"}}) {
    // Without this, the bundle name logged by an earlier case would satisfy the check of a later
    // one.
    log.clear();
    EXPECT_EQ(bundle->LoadAsset(c.name), nullptr) << c.name;
    EXPECT_TRUE(LoggedContaining(LogType::Error, c.logged)) << c.name;
    EXPECT_TRUE(LoggedContaining(LogType::Error, "ui/bad.bundle3d")) << c.name;
  }
}

TEST_F(AssetBundleTest, LoadAssetAsyncFinishesAtTheStartOfTheNextFrame) {
  auto bundle = Loaded("ui/main.bundle3d", {{"greeting", {AssetKind::Text, Of("hello")}}});
  auto request = bundle->LoadAssetAsync("greeting");
  // A name the bundle lacks still gives a request, which finishes like the other one and holds
  // null, so a caller waiting on isDone does not wait forever.
  auto missing = bundle->LoadAssetAsync("nothing");
  EXPECT_FALSE(request->isDone());
  Frame();
  ASSERT_TRUE(request->isDone());
  ASSERT_TRUE(missing->isDone());
  // Both ways of loading share the objects already made, so the synchronous load returns what the
  // request holds.
  EXPECT_EQ(request->asset(), bundle->LoadAsset("greeting"));
  EXPECT_EQ(missing->asset(), nullptr);
}

TEST_F(AssetBundleTest, UnloadWithObjectsReleasesWhatWasMade) {
  auto bundle = Loaded("ui/main.bundle3d", {{"icon", {AssetKind::Texture, Png(1, 1)}},
                                            {"greeting", {AssetKind::Text, Of("hello")}}});
  // Watched weakly so that the bundle is the only owner; a strong pointer here would keep the icon
  // alive through the unload.
  std::weak_ptr<Object> icon = bundle->LoadAsset("icon");
  // Must be asked for before the unload and left unfinished, so that the request outlives the
  // bundle's assets.
  auto pending = bundle->LoadAssetAsync("greeting");
  bundle->Unload(true);
  EXPECT_TRUE(bundle->unloaded());
  EXPECT_TRUE(icon.expired()) << "nothing else held it";
  EXPECT_EQ(Resources::keptCount(), 0);
  EXPECT_EQ(bundle->LoadAsset("icon"), nullptr);
  EXPECT_TRUE(LoggedContaining(LogType::Error, "unloaded"));
  Frame();
  EXPECT_TRUE(pending->isDone()) << "a load asked for before the unload still finishes";
  EXPECT_EQ(pending->asset(), nullptr);
}

TEST_F(AssetBundleTest, UnloadWithoutObjectsKeepsThemUntilUnused) {
  auto bundle = Loaded("ui/main.bundle3d", {{"icon", {AssetKind::Texture, Png(1, 1)}},
                                            {"greeting", {AssetKind::Text, Of("hello")}}});
  auto icon = bundle->LoadAsset("icon");
  // Only the bundle owns the greeting, while the icon has a second owner in this test. That
  // difference decides which of the two the first sweep releases.
  std::weak_ptr<Object> greeting = bundle->LoadAsset("greeting");
  bundle->Unload(false);
  // Unloading hands both objects over to Resources instead of dropping the unused one at once.
  EXPECT_EQ(Resources::keptCount(), 2);
  EXPECT_FALSE(greeting.expired()) << "kept until the unused assets are unloaded";
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_TRUE(greeting.expired());
  EXPECT_EQ(Resources::keptCount(), 1) << "the icon is still used";
  EXPECT_EQ(std::dynamic_pointer_cast<Texture2D>(icon)->width(), 1);
  std::weak_ptr<Object> watched = icon;
  // Drops the last user outside Resources. Nothing is released at this point; the next sweep finds
  // the icon unused and counts it.
  icon.reset();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(Resources::keptCount(), 0);
}

TEST_F(AssetBundleTest, ReferencesResolveAgainstLoadedBundlesThenTheBuiltInOnes) {
  auto common = Loaded("ui/texture/common.bundle3d", {{"icon", {AssetKind::Texture, Png(1, 1)}}});
  // The built-in bundle has an "icon" too, so the last check of this test can tell a reference
  // that finds nothing from one that falls back to the wrong bundle.
  Resources::SetBuiltIn(Bundle("resources.bundle3d", {{"logo", {AssetKind::Text, Of("built in")}},
                                                      {"icon", {AssetKind::Text, Of("built-in icon")}}}));
  // The part up to the last slash names the bundle without its ".bundle3d", the rest the asset:
  // "ui/texture/common/icon" is "icon" in "ui/texture/common.bundle3d".
  EXPECT_EQ(AssetBundle::ResolveReference("ui/texture/common/icon"), common->LoadAsset("icon"));
  EXPECT_EQ(AssetBundle::ResolveReference("UI/Texture/Common/Icon"), common->LoadAsset("icon"));
  auto logo = std::dynamic_pointer_cast<TextAsset>(AssetBundle::ResolveReference("resources/logo"));
  ASSERT_TRUE(logo);
  EXPECT_EQ(logo->text(), "built in");
  EXPECT_EQ(AssetBundle::ResolveReference("ui/other/icon"), nullptr);
  EXPECT_EQ(AssetBundle::ResolveReference("resources/none"), nullptr);
  common->Unload(true);
  EXPECT_EQ(AssetBundle::ResolveReference("ui/texture/common/icon"), nullptr) << "not loaded: not in the built-in";
}

// A template whose probe shows the bundle's greeting, with one child.
const AssetBundle::Entries kLoginBundle = {
    {"greeting", {AssetKind::Text, Of("hello")}},
    {"login", {AssetKind::ObjectTemplate, Of(R"({"name": "Login", "children": [{"name": "button"}],
      "components": [{"type": "Test.Probe", "fields": {"depth": 3, "icon": {"asset": "ui/main/greeting"}}}]})")}},
};

// Reading a template that names itself would never end: the inner reference finds
// nothing, with an error, and the template is made with that field unset.
TEST_F(AssetBundleTest, ATemplateThatRefersToItselfIsMadeWithoutThatReference) {
  // "ui/loop/self" is this very asset, so reading the field asks for the template while it is
  // still being made.
  auto bundle = Loaded("ui/loop.bundle3d", {{"self", {AssetKind::ObjectTemplate, Of(R"({"name": "Self",
      "components": [{"type": "Test.Probe", "fields": {"depth": 2, "target": {"asset": "ui/loop/self"}}}]})")}}});
  auto self = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("self"));
  ASSERT_TRUE(self);
  EXPECT_EQ(self->GetComponent<Probe>()->depth, 2);
  EXPECT_FALSE(self->GetComponent<Probe>()->target);
  EXPECT_TRUE(Logged(LogType::Error,
                     "asset \"self\" of bundle \"ui/loop.bundle3d\": it refers to itself through its asset references"));
  // The template made without that reference is kept like any other: a second load returns it and
  // does not try again.
  EXPECT_EQ(bundle->LoadAsset("self"), self);
}

TEST_F(AssetBundleTest, TemplateAssetIsOneTreeMadeOnce) {
  // The template refers to "ui/main/greeting", so the bundle has to be loaded under exactly this
  // name for the reference to resolve.
  auto bundle = Loaded("ui/main.bundle3d", kLoginBundle);
  auto login = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("Login"));
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->isTemplate());
  EXPECT_EQ(login->name(), "Login");
  ASSERT_EQ(login->transform().childCount(), 1);
  auto* probe = login->GetComponent<Probe>();
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->depth, 3);
  EXPECT_EQ(probe->icon, bundle->LoadAsset("greeting")) << "a reference into the same bundle";
  EXPECT_EQ(bundle->LoadAsset("login"), login);
  EXPECT_EQ(GameObject::Find("Login"), nullptr) << "templates are not scene objects";

  // "components" is a number where a list belongs. Unlike a reference to itself, which costs one
  // field, this leaves no template at all.
  auto broken = Loaded("ui/broken.bundle3d", {{"bad", {AssetKind::ObjectTemplate, Of(R"({"components": 1})")}}});
  EXPECT_EQ(broken->LoadAsset("bad"), nullptr);
  EXPECT_TRUE(LoggedContaining(LogType::Error, "asset \"bad\" of bundle \"ui/broken.bundle3d\""));
}

TEST_F(AssetBundleTest, UnloadWithObjectsDestroysTemplatesButNotClones) {
  auto bundle = Loaded("ui/main.bundle3d", kLoginBundle);
  auto login = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("login"));
  ASSERT_TRUE(login);
  // A Ref turns false once its object is destroyed, although login still owns the memory. The two
  // together show that the unload destroys the template itself and does not merely let go of it.
  Ref<GameObject> watched(login.get());
  Ref<GameObject> child(login->transform().GetChild(0)->gameObject());
  GameObject* clone = GameObject::Instantiate(*login);
  Frame();
  bundle->Unload(true);
  EXPECT_FALSE(watched) << "the template reads as destroyed";
  EXPECT_FALSE(child);
  EXPECT_FALSE(login->IsAlive());
  EXPECT_TRUE(clone->IsAlive());
  EXPECT_EQ(GameObject::Find("Login(Clone)"), clone);
  // The greeting came from the unloaded bundle as well, but the clone's probe shares ownership of
  // it, so it outlives the unload.
  EXPECT_EQ(clone->GetComponent<Probe>()->icon->text(), "hello") << "the clone keeps what it uses";
}

TEST_F(AssetBundleTest, UnusedAssetsOfAnUnloadedBundleGoWhenNothingUsesThem) {
  auto bundle = Loaded("ui/main.bundle3d", kLoginBundle);
  auto login = std::dynamic_pointer_cast<GameObject>(bundle->LoadAsset("login"));
  ASSERT_TRUE(login);
  Ref<GameObject> watchedLogin(login.get());
  std::weak_ptr<Object> watchedGreeting = bundle->LoadAsset("greeting");
  GameObject* clone = GameObject::Instantiate(*login);
  GameObject* holder = GameObject::Create("holder");
  // From here on a component field refers to the template, which is a use of another sort than a
  // shared pointer held by the test.
  holder->AddComponent<Probe>()->target = login.get();
  // Gives up the test's own ownership, leaving Resources and the holder's field as what can keep
  // the template after the unload.
  login.reset();
  Frame();
  bundle->Unload(false);
  EXPECT_EQ(Resources::keptCount(), 2);
  EXPECT_TRUE(watchedLogin) << "kept, and usable, until the unused assets are unloaded";

  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0) << "a live field names the template; the clone uses the text";
  EXPECT_TRUE(watchedLogin);

  // Destruction is followed by a frame before the sweep, so that the holder's field no longer
  // counts as a use. The one object then released is the template; the clone's probe still uses
  // the text.
  GameObject::Destroy(holder);
  Frame();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_FALSE(watchedLogin) << "the template is destroyed";
  EXPECT_FALSE(watchedGreeting.expired()) << "the clone still shows the text";

  GameObject::Destroy(clone);
  Frame();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_TRUE(watchedGreeting.expired());
  EXPECT_EQ(Resources::keptCount(), 0);
}

TEST_F(AssetBundleTest, UnusedTemplateReleasesWhatOnlyItUsed) {
  auto bundle = Loaded("ui/main.bundle3d", kLoginBundle);
  std::weak_ptr<Object> login = bundle->LoadAsset("login");
  std::weak_ptr<Object> greeting = bundle->LoadAsset("greeting");
  bundle->Unload(false);
  // One call has to release both: the text becomes unused only when the template goes, so a single
  // pass over the kept objects that met the text first would leave it behind and return 1.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2) << "the text was held only by the template's probe";
  EXPECT_TRUE(login.expired());
  EXPECT_TRUE(greeting.expired());
}

}  // namespace
