#pragma once
// The player's first scene as it draws before any bundle is there: a UI
// root and camera, and on a panel the loading indicator's widgets with an
// atlas made in code (a bar on its track, and the running icon's frames
// "run1" ... "run7"). The texts need a font; without one they draw nothing.
#include <memory>

namespace engine {
class GameObject;
}

namespace uikit {
class Font;
}

namespace Holmfast {

// The screen's root object, "LoadingScreen", with its TouchLoading awake.
engine::GameObject* BuildLoadingScreen(std::shared_ptr<uikit::Font> font);

}  // namespace Holmfast
