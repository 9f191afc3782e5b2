// Runs the descriptions of src/ui's classes, each in the X_lua.cpp
// beside its class and declared only here, its one caller.
#include "ui/Classes.h"

namespace Holmfast {

void RegisterTouchLoading(engine::ClassRegistry& registry);
void RegisterUtilExpression(engine::ClassRegistry& registry);
void RegisterEventHandlers(engine::ClassRegistry& registry);
void RegisterWidgetHandlers(engine::ClassRegistry& registry);
void RegisterMyUIDragDropItem(engine::ClassRegistry& registry);
void RegisterCustomUIGrid(engine::ClassRegistry& registry);
void RegisterUIMoveSelectBox(engine::ClassRegistry& registry);
void RegisterCircleTrack(engine::ClassRegistry& registry);
void RegisterDragCircleTrack(engine::ClassRegistry& registry);
void RegisterUtilColors(engine::ClassRegistry& registry);
void RegisterUIInvisibleWidget(engine::ClassRegistry& registry);
void RegisterBindRenderQueueToWidget(engine::ClassRegistry& registry);
void RegisterUtilEffects(engine::ClassRegistry& registry);

void RegisterUiClasses(engine::ClassRegistry& registry) {
  RegisterTouchLoading(registry);
  RegisterUtilExpression(registry);
  RegisterEventHandlers(registry);
  RegisterWidgetHandlers(registry);
  RegisterMyUIDragDropItem(registry);
  RegisterCustomUIGrid(registry);
  RegisterUIMoveSelectBox(registry);
  RegisterCircleTrack(registry);
  RegisterDragCircleTrack(registry);
  RegisterUtilColors(registry);
  RegisterUIInvisibleWidget(registry);
  RegisterBindRenderQueueToWidget(registry);
  RegisterUtilEffects(registry);
}

}  // namespace Holmfast
