// Describes UIGrid to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "uikit/layout/UIGrid.h"

namespace uikit {

void RegisterUIGrid(engine::ClassRegistry& registry) {
  auto& grid = registry.Class<UIGrid, engine::Component>("UIGrid");
  // Both enums' numbers follow the declared order in the header and must change with it.
  grid.Enum("Arrangement", {{"Horizontal", 0}, {"Vertical", 1}});
  grid.Enum("Sorting", {{"None", 0}, {"Alphabetic", 1}});
  grid.Field("arrangement", &UIGrid::arrangement);
  grid.Field("sorting", &UIGrid::sorting);
  grid.Field("cellWidth", &UIGrid::cellWidth);
  grid.Field("cellHeight", &UIGrid::cellHeight);
  grid.Field("maxPerLine", &UIGrid::maxPerLine);
  grid.Field("hideInactive", &UIGrid::hideInactive);
  // Setting this leaves the layout to the next Update, while calling Reposition does it at once,
  // before the script goes on.
  grid.Field("repositionNow", &UIGrid::repositionNow);
  grid.Method("Reposition", &UIGrid::Reposition);
}

}  // namespace uikit
