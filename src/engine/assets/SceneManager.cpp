/*
 * Finds a scene's bytes in the loaded bundles, parses them into templates at once and leaves the
 * scene change itself to the end of the frame. A missing scene or a ContentError is therefore
 * known when the call returns, and the running scene is not touched.
 */
#include "engine/assets/SceneManager.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectCopy.h"

namespace engine {
namespace {

// The scene's text from the first loaded bundle that holds it.
const std::vector<std::uint8_t>* SceneBytes(const std::string& name) {
  for (AssetBundle* bundle : AssetBundle::AllLoaded())
    if (bundle->KindOf(name) == AssetKind::Scene) return bundle->Find(name);
  return nullptr;
}

}  // namespace

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string name) {
  // The lookup uses a lower-case key, so "Level1" finds "level1"; messages and the engine get the
  // name as the caller wrote it.
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::vector<std::uint8_t>* bytes = SceneBytes(key);
  if (!bytes) {
    Log::Error("SceneManager.LoadSceneAsync: no loaded bundle holds the scene \"" + name + "\"");
    return nullptr;
  }
  std::shared_ptr<SceneAsset> scene;
  try {
    scene = ReadScene(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      &AssetBundle::ResolveReference);
  } catch (const ContentError& e) {
    Log::Error("SceneManager.LoadSceneAsync: scene \"" + name + "\": " + e.what());
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  Engine& engine = Engine::Current();
  // The captured pointers keep the templates and the operation alive until the step runs, even if
  // the caller drops the result. Finish comes last, so whoever waits on the operation finds the
  // objects made.
  engine.AtEndOfFrame([&engine, operation, scene, name = std::move(name)]() mutable {
    engine.LoadScene(std::move(name));
    // Scene objects keep their authored names.
    for (auto& root : scene->roots) CopyObjectTree(*root, nullptr, root->name());
    operation->Finish();
  });
  return operation;
}

}  // namespace engine
