#include "ui/DragDropParts_lua.h"

#include <utility>

#include "engine/reflect/ClassRegistry.h"
#include "ui/CustomUIGrid.h"
#include "ui/HandlerBinding.h"
#include "ui/MyUIDragDropItem.h"
#include "ui/UIMoveSelectBox.h"

namespace Holmfast {

void RegisterDragDropParts(engine::ClassRegistry& registry) {
  auto& item = registry.Class<MyUIDragDropItem, uikit::UIDragDropItem>("MyUIDragDropItem");
  item.Field("indexx", &MyUIDragDropItem::indexx);
  item.Field("poss", &MyUIDragDropItem::poss);
  // FunctionWithArgsTarget is a plain function pointer, so this lambda must capture nothing; the
  // object arrives as self and is cast back to the class being described. A call with (f, 1, 2)
  // stores f with the extras {1, 2}.
  FunctionWithArgs(item, "RegionDragDropStartFunc", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    static_cast<MyUIDragDropItem*>(self)->RegionDragDropStartFunc(std::move(f), std::move(args));
  });
  FunctionWithArgs(item, "RegionDragDropMoveFunc", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    static_cast<MyUIDragDropItem*>(self)->RegionDragDropMoveFunc(std::move(f), std::move(args));
  });
  FunctionWithArgs(item, "RegionDragDropEndFunc", [](void* self, engine::CallablePtr f, std::vector<engine::Variant> args) {
    static_cast<MyUIDragDropItem*>(self)->RegionDragDropEndFunc(std::move(f), std::move(args));
  });
  item.Method("DelEventFunc", &MyUIDragDropItem::DelEventFunc);

  auto& grid = registry.Class<CustomUIGrid, engine::Component>("CustomUIGrid");
  grid.Field("cellWidth", &CustomUIGrid::cellWidth);
  grid.Field("cellHeight", &CustomUIGrid::cellHeight);
  grid.Field("maxPerLine", &CustomUIGrid::maxPerLine);
  grid.Method("Reposition", &CustomUIGrid::Reposition);

  auto& box = registry.Class<UIMoveSelectBox, engine::Component>("UIMoveSelectBox");
  box.Field("openObj", &UIMoveSelectBox::openObj);
  box.Field("closeObj", &UIMoveSelectBox::closeObj);
  box.Field("thumb", &UIMoveSelectBox::thumb);
  box.Field("defaultOpen", &UIMoveSelectBox::defaultOpen);
  // Reads take m_open directly, but writes go through SetOpenSliding, so assigning the property
  // runs code instead of just storing the flag.
  box.Property("open", [](const UIMoveSelectBox& b) { return b.m_open; }, &UIMoveSelectBox::SetOpenSliding);
  box.Method("SetOpen", &UIMoveSelectBox::SetOpen);
}

}  // namespace Holmfast
