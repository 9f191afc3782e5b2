/*
 * Tests loading a scene out of asset bundles. Bundles are serialized, written to a temporary
 * folder, loaded back and added to the loaded set, where SceneManager looks for a scene by name. A
 * successful request gives an operation that completes at the end of the next frame; a failed one
 * gives null and a logged error at once. The probe components append to a shared list of calls,
 * which shows the order in which the old scene and the new one are run, woken and destroyed.
 */
#include <gtest/gtest.h>

#include "ContentTestComponents.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;
using content_test::calls;
using content_test::Probe;
using testing_support::EngineFixture;
using testing_support::TempDir;

namespace {

std::vector<std::uint8_t> Of(std::string_view text) { return {text.begin(), text.end()}; }

class SceneManagerTest : public EngineFixture {
 protected:
  // The call list is shared by the tests, so each starts by emptying it.
  SceneManagerTest() {
    content_test::RegisterAll();
    calls.clear();
  }
  // The loaded set is static and outlives the fixture; a bundle left in it could satisfy a lookup
  // in a later test.
  ~SceneManagerTest() override {
    for (AssetBundle* bundle : AssetBundle::AllLoaded()) bundle->Unload(true);
  }

  // Writes the bundle to a file, loads it from there and adds it to the loaded set.
  void LoadBundle(std::string_view name, const AssetBundle::Entries& entries) {
    // The empty write serves to get the file's path; the write below fills the same file with the
    // serialized bundle.
    std::string path = dir.Write(std::string(name), {});
    auto bytes = AssetBundle::Serialize(name, entries);
    dir.Write(std::string(name), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    std::string error;
    auto bundle = AssetBundle::LoadFromFile(path, error);
    // A failed ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_TRUE(bundle) << error;
    ASSERT_TRUE(AssetBundle::AddLoaded(bundle, error)) << error;
  }

  TempDir dir;
};

TEST_F(SceneManagerTest, SceneReplacesTheCurrentOneAtTheEndOfTheFrame) {
  // This bundle holds the asset the scene's icon field names: "ui/common/greeting" is the entry
  // "greeting" of ui/common.bundle3d.
  LoadBundle("ui/common.bundle3d", {{"greeting", {AssetKind::Text, Of("hello")}}});
  LoadBundle("scenes/town.bundle3d",
             {{"town", {AssetKind::Scene, Of(R"({"scene": "town", "objects": [
                  {"name": "Square", "components": [{"type": "Test.Probe", "fields": {
                      "icon": {"asset": "ui/common/greeting"}, "target": {"object": "fountain"}}}],
                   "children": [{"name": "fountain"}]},
                  {"name": "Sky", "layer": 2}]})")}}});
  // A Ref tests false once its object is destroyed, which a raw pointer could not show.
  engine::Ref<GameObject> old(GameObject::Create("old"));
  old->AddComponent<Probe>();
  GameObject* kept = GameObject::Create("kept");
  GameObject::DontDestroyOnLoad(kept);
  // The old probe's first calls happen in this frame and are then dropped, so the list checked
  // below holds just the frame that changes scenes.
  Frame();
  calls.clear();

  // The entry is called "town": the lookup ignores case, and the engine's scene name keeps the
  // spelling of the request.
  auto operation = SceneManager::LoadSceneAsync("Town");
  ASSERT_TRUE(operation);
  EXPECT_FALSE(operation->isDone());
  EXPECT_EQ(GameObject::Find("Square"), nullptr) << "nothing happens before the end of the frame";
  EXPECT_TRUE(old);

  Frame();
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(engine->sceneName(), "Town");
  EXPECT_FALSE(old) << "the old scene is gone";
  EXPECT_TRUE(kept->IsAlive());
  GameObject* square = GameObject::Find("Square");
  ASSERT_TRUE(square) << "scene objects keep their authored names";
  EXPECT_FALSE(square->isTemplate());
  EXPECT_EQ(square->sceneId(), engine->sceneId());
  EXPECT_EQ(GameObject::Find("Sky")->layer, 2);
  auto* probe = square->GetComponent<Probe>();
  EXPECT_EQ(probe->target.get(), GameObject::Find("Square/fountain"));
  ASSERT_TRUE(probe->icon);
  EXPECT_EQ(probe->icon->text(), "hello");
  // The old scene still gets its update, then the new objects wake, and only then is the old scene
  // destroyed. Square has no update in this frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"old.Update", "Square.Awake", "old.OnDestroy"}));

  Frame();
  EXPECT_EQ(calls.back(), "Square.Update") << "the scene's objects run from the next frame on";
}

TEST_F(SceneManagerTest, SceneNoLoadedBundleHoldsIsAnError) {
  // The name matches but the kind is Text, so the lookup must compare both.
  LoadBundle("ui/common.bundle3d", {{"town", {AssetKind::Text, Of("{}")}}});
  EXPECT_EQ(SceneManager::LoadSceneAsync("town"), nullptr) << "an asset of another kind is no scene";
  EXPECT_TRUE(LoggedContaining(LogType::Error, "no loaded bundle holds the scene \"town\""));
  // The object has no name. The scene's text is checked during the call, so the error comes before
  // any frame runs.
  LoadBundle("scenes/bad.bundle3d", {{"bad", {AssetKind::Scene, Of(R"({"scene": "bad", "objects": [{}]})")}}});
  EXPECT_EQ(SceneManager::LoadSceneAsync("bad"), nullptr);
  EXPECT_TRUE(LoggedContaining(LogType::Error, "objects[0].name: missing"));
  // A refused load must leave nothing behind that a frame's end would carry out.
  Frame();
  EXPECT_EQ(engine->sceneName(), "");
}

}  // namespace
