/*
 * Keeps the formation editor's object alive when another scene loads.
 */
#include "effects/SceneMarkers.h"

#include "engine/GameObject.h"

namespace Holmfast {

void FormationEditor::Start() { engine::GameObject::DontDestroyOnLoad(gameObject()); }

}  // namespace Holmfast
