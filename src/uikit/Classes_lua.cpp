// Runs the descriptions of src/uikit's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/Classes.h"

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry);
void RegisterUIAtlas(engine::ClassRegistry& registry);
void RegisterUISprite(engine::ClassRegistry& registry);
void RegisterUISpriteAnimation(engine::ClassRegistry& registry);
void RegisterUITexture(engine::ClassRegistry& registry);
void RegisterUIRoot(engine::ClassRegistry& registry);
void RegisterUIDrawCall(engine::ClassRegistry& registry);
void RegisterUIPanel(engine::ClassRegistry& registry);
void RegisterUITweener(engine::ClassRegistry& registry);

void RegisterUikitClasses(engine::ClassRegistry& registry) {
  RegisterUIWidget(registry);
  RegisterUIAtlas(registry);
  RegisterUISprite(registry);
  RegisterUISpriteAnimation(registry);
  RegisterUITexture(registry);
  RegisterUIRoot(registry);
  RegisterUIDrawCall(registry);
  RegisterUIPanel(registry);
  RegisterUITweener(registry);
}

}  // namespace uikit
