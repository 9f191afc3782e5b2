// Runs the descriptions of src/uikit/controls' classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/controls/Classes.h"

namespace uikit {

void RegisterUIToggle(engine::ClassRegistry& registry);
void RegisterUIProgressBar(engine::ClassRegistry& registry);
void RegisterUISlider(engine::ClassRegistry& registry);
void RegisterUIScrollBar(engine::ClassRegistry& registry);
void RegisterUIInputCaret(engine::ClassRegistry& registry);
void RegisterUIInput(engine::ClassRegistry& registry);
void RegisterUIPopupList(engine::ClassRegistry& registry);

void RegisterControlsClasses(engine::ClassRegistry& registry) {
  RegisterUIToggle(registry);
  RegisterUIProgressBar(registry);
  RegisterUISlider(registry);
  RegisterUIScrollBar(registry);
  RegisterUIInputCaret(registry);
  RegisterUIInput(registry);
  RegisterUIPopupList(registry);
}

}  // namespace uikit
