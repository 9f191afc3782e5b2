// Describes MyUIDragDropItem to the class registry, for scripts and content.
#include <utility>

#include "engine/reflect/ClassRegistry.h"
#include "ui/HandlerBinding.h"
#include "ui/MyUIDragDropItem.h"

namespace Holmfast {

// The three Region methods go through FunctionWithArgs because scripts may pass any number of
// extra arguments: RegionDragDropEndFunc(f, 7) stores f with {7}, and the release calls f(7).
void RegisterMyUIDragDropItem(engine::ClassRegistry& registry) {
  auto& item = registry.Class<MyUIDragDropItem, uikit::UIDragDropItem>("MyUIDragDropItem");
  // indexx and poss are written at each drag start, so in the release callback they still describe
  // the slot the item left.
  item.Field("indexx", &MyUIDragDropItem::indexx);
  item.Field("poss", &MyUIDragDropItem::poss);
  // The object arrives as void*, so the cast must name the very class being registered here.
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
}

}  // namespace Holmfast
