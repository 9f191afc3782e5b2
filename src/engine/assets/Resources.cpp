/*
 * Loads built-in assets by name from a bundle that is read at the first request, and holds assets
 * handed to it until a sweep finds them unused. Both states belong to the current ClientContext,
 * so a call acts on whichever context is current. The sweep goes by the shared owner count and,
 * for template trees, also reads the fields of live components, because those can refer to a
 * template without owning it.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <set>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Application.h"
#include "engine/core/ClientContext.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/ZipArchive.h"
#include "engine/reflect/ClassRegistry.h"

namespace engine {
namespace {

constexpr const char* kBuiltInFile = "resources.bundle3d";
constexpr std::string_view kBuiltInPrefix = "resources/";

struct BuiltIn {
  std::shared_ptr<AssetBundle> bundle;
  bool read = false;  // looked for already: a package without one is not read again
};

BuiltIn& builtIn() { return ClientContext::Current().Get<BuiltIn>(); }

struct KeptAssets {
  std::vector<std::shared_ptr<Object>> value;
};

std::vector<std::shared_ptr<Object>>& kept() { return ClientContext::Current().Get<KeptAssets>().value; }

// On Android the data path is the package itself, a zip archive, so the bundle is unpacked from an
// entry into memory; elsewhere it is a file in the data folder. Failure gives nullptr and a
// warning.
std::shared_ptr<AssetBundle> ReadBuiltIn() {
  std::string error;
  std::shared_ptr<AssetBundle> bundle;
  if (Application::platform() == RuntimePlatform::Android) {
    const std::string entry = std::string("assets/") + kBuiltInFile;
    if (auto bytes = ZipArchive::ReadEntry(Application::dataPath(), entry, error)) {
      bundle = AssetBundle::FromBytes(*bytes, error);
      if (!bundle) error = Application::dataPath() + "!/" + entry + ": " + error;
    }
  } else {
    bundle = AssetBundle::LoadFromFile(Application::dataPath() + "/" + kBuiltInFile, error);
  }
  if (!bundle) Log::Warning("no built-in resources: " + error);
  return bundle;
}

// The objects and components of a template tree, as handles name them.
void CollectIdentities(GameObject& object, std::set<const void*>& out) {
  // Casting to void gives the address of the complete object, so the same object compares equal
  // whichever base it was reached through.
  out.insert(dynamic_cast<const void*>(&object));
  for (auto& component : object.components()) out.insert(dynamic_cast<const void*>(component.get()));
  for (int i = 0; i < object.transform().childCount(); ++i)
    CollectIdentities(*object.transform().GetChild(i)->gameObject(), out);
}

bool RefersTo(const Variant& value, const std::set<const void*>& identities) {
  if (value.isObject()) return identities.contains(value.AsObject().identity);
  for (const Variant& item : value.AsArray())
    if (RefersTo(item, identities)) return true;
  return false;
}

// Whether a field of a live component names an object of the tree. Fields
// hold scene objects weakly, so only reading them tells.
bool LiveObjectsReferTo(GameObject& root) {
  if (!Engine::Exists()) return false;
  std::set<const void*> identities;
  CollectIdentities(root, identities);
  const auto& registry = ClassRegistry::Instance();
  for (auto& object : Engine::Current().objects()) {
    if (!object->IsAlive()) continue;
    for (auto& component : object->components()) {
      if (!component->IsAlive()) continue;
      // The class is looked up by its dynamic type, so the getters need the address of the
      // complete object. An unregistered class ends the loop at once.
      void* self = dynamic_cast<void*>(component.get());
      for (const ClassInfo* info = registry.Find(typeid(*component)); info && self; info = info->BaseClass()) {
        for (const PropertyInfo& property : info->properties) {
          try {
            if (property.get && RefersTo(property.get(self), identities)) return true;
          } catch (const std::exception&) {
            // A field that cannot be read refers to nothing.
          }
        }
        // A base may lie at another address within the object, so the pointer is converted along
        // with each step up.
        self = info->toBase ? info->toBase(self) : nullptr;
      }
    }
  }
  return false;
}

bool InUse(const std::shared_ptr<Object>& asset) {
  // The kept list accounts for one owner, so a count above 1 means that someone else holds the
  // asset. This works because the pointer is passed by reference, not copied.
  if (asset.use_count() > 1) return true;
  auto* root = dynamic_cast<GameObject*>(asset.get());
  return root && root->IsAlive() && LiveObjectsReferTo(*root);
}

}  // namespace

std::shared_ptr<Object> Resources::Load(const std::string& name) {
  BuiltIn& state = builtIn();
  if (!state.read) {
    state.bundle = ReadBuiltIn();
    state.read = true;
  }
  if (!state.bundle) return nullptr;
  std::string asset = name;
  // Lower case comes before the prefix test, so "Resources/Icon" loses its folder too and is
  // looked up as "icon".
  std::transform(asset.begin(), asset.end(), asset.begin(), [](unsigned char c) { return std::tolower(c); });
  // Content names the built-in assets by their folder; scripts may name them alone.
  if (asset.starts_with(kBuiltInPrefix)) asset.erase(0, kBuiltInPrefix.size());
  if (!state.bundle->Contains(asset)) return nullptr;
  return state.bundle->LoadAsset(asset);
}

void Resources::SetBuiltIn(std::shared_ptr<AssetBundle> bundle) {
  BuiltIn& state = builtIn();
  // Passing null clears the flag, and the next Load reads the application's own bundle again. The
  // flag is set before the move, which empties the argument.
  state.read = bundle != nullptr;
  state.bundle = std::move(bundle);
}

// Skips nulls and assets already kept. A second entry for one asset would raise its owner count to
// 2, and the sweep would then take it as in use for good.
void Resources::KeepUnloaded(std::vector<std::shared_ptr<Object>> assets) {
  for (auto& asset : assets)
    if (asset && std::find(kept().begin(), kept().end(), asset) == kept().end()) kept().push_back(std::move(asset));
}

int Resources::UnloadUnusedAssets() {
  int released = 0;
  // A released template may have been what held a kept texture: look again
  // until a pass releases nothing.
  for (bool more = true; more;) {
    more = false;
    // With a texture listed before the template that holds it, the first pass releases the
    // template, the second the texture, and the third finds nothing more; the result is 2.
    for (auto it = kept().begin(); it != kept().end();) {
      if (InUse(*it)) {
        ++it;
        continue;
      }
      // Taken out of the list but still owned here, so the tree stays valid while the engine
      // destroys it.
      auto asset = std::move(*it);
      it = kept().erase(it);
      if (auto* root = dynamic_cast<GameObject*>(asset.get()); root && Engine::Exists())
        Engine::Current().DestroyImmediate(root);
      ++released;
      more = true;
    }
  }
  return released;
}

int Resources::keptCount() { return static_cast<int>(kept().size()); }

}  // namespace engine
