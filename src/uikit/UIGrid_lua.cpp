/*
 * Describes the layout, scrolling and drag-and-drop components to the class registry: grid, table,
 * scroll view with its drag helper, and the drag item, root and container. Settings are bound as
 * fields, the state of a running drag as read-only properties, and actions as methods. Each enum
 * is described on the class that uses it, with numbers that have to match that class's own values.
 */
#include "uikit/UIGrid_lua.h"

#include "engine/reflect/ClassRegistry.h"
#include "uikit/UIDragDropItem.h"
#include "uikit/UIGrid.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITable.h"

namespace uikit {

void RegisterUIGrid(engine::ClassRegistry& registry) {
  auto& grid = registry.Class<UIGrid, engine::Component>("UIGrid");
  grid.Enum("Arrangement", {{"Horizontal", 0}, {"Vertical", 1}});
  grid.Enum("Sorting", {{"None", 0}, {"Alphabetic", 1}});
  grid.Field("arrangement", &UIGrid::arrangement);
  grid.Field("sorting", &UIGrid::sorting);
  grid.Field("cellWidth", &UIGrid::cellWidth);
  grid.Field("cellHeight", &UIGrid::cellHeight);
  grid.Field("maxPerLine", &UIGrid::maxPerLine);
  grid.Field("hideInactive", &UIGrid::hideInactive);
  // Bound as a plain field, so setting it only stores the flag, whereas calling Reposition runs
  // the layout code directly.
  grid.Field("repositionNow", &UIGrid::repositionNow);
  grid.Method("Reposition", &UIGrid::Reposition);

  auto& table = registry.Class<UITable, engine::Component>("UITable");
  table.Enum("Direction", {{"Down", 0}, {"Up", 1}});
  // Described again for the table, although the grid has the same names and numbers, because each
  // enum belongs to the class it is described on.
  table.Enum("Sorting", {{"None", 0}, {"Alphabetic", 1}});
  table.Field("columns", &UITable::columns);
  table.Field("direction", &UITable::direction);
  table.Field("sorting", &UITable::sorting);
  table.Field("padding", &UITable::padding);
  table.Field("hideInactive", &UITable::hideInactive);
  table.Field("repositionNow", &UITable::repositionNow);
  table.Method("Reposition", &UITable::Reposition);

  auto& scroll = registry.Class<UIScrollView, engine::Component>("UIScrollView");
  // Unrestricted is a value of its own, 2, and not a combination of the flags Horizontal and
  // Vertical, which are 0 and 1.
  scroll.Enum("Movement", {{"Horizontal", 0}, {"Vertical", 1}, {"Unrestricted", 2}});
  scroll.Enum("DragEffect", {{"None", 0}, {"Momentum", 1}, {"MomentumAndSpring", 2}});
  scroll.Field("movement", &UIScrollView::movement);
  scroll.Field("dragEffect", &UIScrollView::dragEffect);
  scroll.Field("restrictWithinPanel", &UIScrollView::restrictWithinPanel);
  scroll.Field("dampenStrength", &UIScrollView::dampenStrength);
  scroll.Field("springStrength", &UIScrollView::springStrength);
  // Momentum and isDragging have no setter here: scripts can watch a scroll but move the content
  // through MoveRelative.
  scroll.Property("momentum", &UIScrollView::momentum);
  scroll.Property("isDragging", &UIScrollView::isDragging);
  scroll.Method("MoveRelative", &UIScrollView::MoveRelative);
  scroll.Method("ConstrainOffset", &UIScrollView::ConstrainOffset);

  // No local variable is needed, as the single property is chained onto the description that Class
  // returns.
  registry.Class<UIDragScrollView, engine::Component>("UIDragScrollView")
      .Property("scrollView", &UIDragScrollView::scrollView);

  auto& item = registry.Class<UIDragDropItem, engine::Component>("UIDragDropItem");
  // The order differs from UIScrollView's Movement: Horizontal is 1 here and 0 there, so the
  // numbers of one cannot be used for the other.
  item.Enum("Restriction", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}});
  item.Field("restriction", &UIDragDropItem::restriction);
  item.Property("isDragging", &UIDragDropItem::isDragging);

  // A static property, read on the class itself; the lambda asks for the root at each read, so
  // scripts see the current one and not the one at registration.
  registry.Class<UIDragDropRoot, engine::Component>("UIDragDropRoot")
      .StaticProperty("root", [] { return UIDragDropRoot::root(); });

  registry.Class<UIDragDropContainer, engine::Component>("UIDragDropContainer")
      .Property("reparentTarget", [](const UIDragDropContainer& c) { return c.reparentTarget.get(); },
                [](UIDragDropContainer& c, engine::GameObject* target) {
                  // The container stores a Ref, so the pointer from the script is wrapped before
                  // it is kept, and the getter above unwraps it.
                  c.reparentTarget = engine::Ref<engine::GameObject>(target);
                });
}

}  // namespace uikit
