// Runs the descriptions of src/uikit's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "uikit/Classes.h"

namespace uikit {

void RegisterUIWidget(engine::ClassRegistry& registry);
void RegisterFont(engine::ClassRegistry& registry);
void RegisterUILabel(engine::ClassRegistry& registry);
void RegisterUIAtlas(engine::ClassRegistry& registry);
void RegisterUISprite(engine::ClassRegistry& registry);
void RegisterUITexture(engine::ClassRegistry& registry);
void RegisterUIRoot(engine::ClassRegistry& registry);
void RegisterUIDrawCall(engine::ClassRegistry& registry);
void RegisterUIPanel(engine::ClassRegistry& registry);
void RegisterUICamera(engine::ClassRegistry& registry);
void RegisterUICollider(engine::ClassRegistry& registry);
void RegisterUIEventListener(engine::ClassRegistry& registry);
void RegisterUIButton(engine::ClassRegistry& registry);
void RegisterUITweener(engine::ClassRegistry& registry);
void RegisterUIGrid(engine::ClassRegistry& registry);
void RegisterUITable(engine::ClassRegistry& registry);
void RegisterUIScrollView(engine::ClassRegistry& registry);
void RegisterUIDragDropItem(engine::ClassRegistry& registry);

void RegisterUikitClasses(engine::ClassRegistry& registry) {
  RegisterUIWidget(registry);
  RegisterFont(registry);
  RegisterUILabel(registry);
  RegisterUIAtlas(registry);
  RegisterUISprite(registry);
  RegisterUITexture(registry);
  RegisterUIRoot(registry);
  RegisterUIDrawCall(registry);
  RegisterUIPanel(registry);
  RegisterUICamera(registry);
  RegisterUICollider(registry);
  RegisterUIEventListener(registry);
  RegisterUIButton(registry);
  RegisterUITweener(registry);
  RegisterUIGrid(registry);
  RegisterUITable(registry);
  RegisterUIScrollView(registry);
  RegisterUIDragDropItem(registry);
}

}  // namespace uikit
