/*
 * Start marks the editor's object to outlive scene loads.
 */
#include "effects/SceneMarkers.h"

#include "engine/core/GameObject.h"

namespace Holmfast {

void FormationEditor::Start() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

}  // namespace Holmfast
