// Describes drag and drop (UIDragDropItem, UIDragDropRoot, UIDragDropContainer)
// to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/layout/UIDragDropItem.h"

namespace uikit {

void RegisterUIDragDropItem(engine::ClassRegistry& registry) {
  auto& item = registry.Class<UIDragDropItem, engine::Component>("UIDragDropItem");
  // The numbers are the enumerators' values in their declared order, so a change to the order in
  // Restriction must be made here too.
  item.Enum("Restriction", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}});
  item.Field("restriction", &UIDragDropItem::restriction);
  // Described with a getter alone; dragging_ itself changes in the drag events.
  item.Property("isDragging", &UIDragDropItem::isDragging);

  registry.Class<UIDragDropRoot, engine::Component>("UIDragDropRoot")
      .StaticProperty("root", [] { return UIDragDropRoot::root(); });

  registry.Class<UIDragDropContainer, engine::Component>("UIDragDropContainer")
      .Property("reparentTarget", [](const UIDragDropContainer& c) { return c.reparentTarget.get(); },
                [](UIDragDropContainer& c, engine::GameObject* target) {
                  // The component holds a Ref while scripts pass a plain object, so the value is
                  // wrapped here.
                  c.reparentTarget = engine::Ref<engine::GameObject>(target);
                });
}

}  // namespace uikit
