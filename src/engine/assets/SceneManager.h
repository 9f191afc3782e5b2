#pragma once
// Scenes by name. A scene is held by a loaded scene bundle (AssetBundle with
// assets of kind Scene; names are lower case).
#include <memory>
#include <string>

#include "engine/core/Routine.h"

namespace engine {

class SceneManager {
 public:
  // Main thread. Loads the scene `name` from the loaded bundles: at the end of
  // the current frame the current scene's objects are destroyed (those kept
  // across scene changes stay), the scene's objects are made from its
  // templates and the operation finishes. nullptr, with an error logged, when
  // no loaded bundle holds the scene.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string name);
};

}  // namespace engine
