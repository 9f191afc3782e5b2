#pragma once
// Util.FixScreen: render at a lower height than the display's, keeping the
// display's aspect ratio exactly, to save rendering work.
#include <functional>

namespace engine {
class Component;
}

namespace Holmfast::Util {

// Renders at the height `sHeight` with the display's aspect ratio: the
// display's W:H reduced to w:h, the width (sHeight / h) * w, full screen.
// Nothing happens on iPhone, for the current height, or for a height below 1.
// After a switch, the screen re-layouts of components on the host object
// "GameManager" run in the main-thread dispatcher's next step.
void FixScreen(int sHeight);

// A component that lays itself out to the screen size (the debug console)
// asks to be told after FixScreen switched the resolution. One re-layout
// per component; it is forgotten when the component is destroyed.
void AddScreenRelayout(engine::Component* owner, std::function<void()> relayout);
void RemoveScreenRelayout(const engine::Component* owner);

}  // namespace Holmfast::Util
